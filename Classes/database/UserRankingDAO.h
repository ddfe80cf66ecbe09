// UserRankingDAO: the singleton access object of the user table `userRanking` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UserRankingDAO final : public TableDAO<UserRankingDAO, DatabaseSchema::kUserRanking> {
    friend class TableDAO<UserRankingDAO, DatabaseSchema::kUserRanking>;
    UserRankingDAO() = default;
};
