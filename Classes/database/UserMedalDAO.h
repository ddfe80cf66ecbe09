// UserMedalDAO: the singleton access object of the user table `userMedal` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UserMedalDAO final : public TableDAO<UserMedalDAO, DatabaseSchema::kUserMedal> {
    friend class TableDAO<UserMedalDAO, DatabaseSchema::kUserMedal>;
    UserMedalDAO() = default;
};
