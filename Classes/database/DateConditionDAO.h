// DateConditionDAO: the singleton access object of the master table `dateCondition` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class DateConditionDAO final : public TableDAO<DateConditionDAO, DatabaseSchema::kDateCondition> {
    friend class TableDAO<DateConditionDAO, DatabaseSchema::kDateCondition>;
    DateConditionDAO() = default;
};
