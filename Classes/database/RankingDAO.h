// RankingDAO: the singleton access object of the master table `ranking` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class RankingDAO final : public TableDAO<RankingDAO, DatabaseSchema::kRanking> {
    friend class TableDAO<RankingDAO, DatabaseSchema::kRanking>;
    RankingDAO() = default;
};
