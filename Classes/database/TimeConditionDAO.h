// TimeConditionDAO: the singleton access object of the master table `timeCondition` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class TimeConditionDAO final : public TableDAO<TimeConditionDAO, DatabaseSchema::kTimeCondition> {
    friend class TableDAO<TimeConditionDAO, DatabaseSchema::kTimeCondition>;
    TimeConditionDAO() = default;
};
