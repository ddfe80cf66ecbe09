// UserStatusDAO: the singleton access object of the user table `userStatus` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UserStatusDAO final : public TableDAO<UserStatusDAO, DatabaseSchema::kUserStatus> {
    friend class TableDAO<UserStatusDAO, DatabaseSchema::kUserStatus>;
    UserStatusDAO() = default;
};
