// FeverConditionDAO: the singleton access object of the master table `feverCondition` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class FeverConditionDAO final : public TableDAO<FeverConditionDAO, DatabaseSchema::kFeverCondition> {
    friend class TableDAO<FeverConditionDAO, DatabaseSchema::kFeverCondition>;
    FeverConditionDAO() = default;
};
