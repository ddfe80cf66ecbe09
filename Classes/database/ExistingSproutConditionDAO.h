// ExistingSproutConditionDAO: the singleton access object of the master table `existingSproutCondition` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class ExistingSproutConditionDAO final
    : public TableDAO<ExistingSproutConditionDAO, DatabaseSchema::kExistingSproutCondition> {
    friend class TableDAO<ExistingSproutConditionDAO, DatabaseSchema::kExistingSproutCondition>;
    ExistingSproutConditionDAO() = default;
};
