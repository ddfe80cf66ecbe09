// UserFieldStatusDAO: the singleton access object of the user table `userFieldStatus` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UserFieldStatusDAO final : public TableDAO<UserFieldStatusDAO, DatabaseSchema::kUserFieldStatus> {
    friend class TableDAO<UserFieldStatusDAO, DatabaseSchema::kUserFieldStatus>;
    UserFieldStatusDAO() = default;
};
