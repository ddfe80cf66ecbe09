// UserVerifiedTimeDAO: the singleton access object of the user table `userVerifiedTime` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UserVerifiedTimeDAO final : public TableDAO<UserVerifiedTimeDAO, DatabaseSchema::kUserVerifiedTime> {
    friend class TableDAO<UserVerifiedTimeDAO, DatabaseSchema::kUserVerifiedTime>;
    UserVerifiedTimeDAO() = default;
};
