// RankUpConditionDAO: the singleton access object of the master table `rankUpCondition` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class RankUpConditionDAO final : public TableDAO<RankUpConditionDAO, DatabaseSchema::kRankUpCondition> {
    friend class TableDAO<RankUpConditionDAO, DatabaseSchema::kRankUpCondition>;
    RankUpConditionDAO() = default;
};
