// UserSproutDAO: the singleton access object of the user table `userSprout` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UserSproutDAO final : public TableDAO<UserSproutDAO, DatabaseSchema::kUserSprout> {
    friend class TableDAO<UserSproutDAO, DatabaseSchema::kUserSprout>;
    UserSproutDAO() = default;
};
