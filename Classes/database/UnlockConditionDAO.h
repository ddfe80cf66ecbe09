// UnlockConditionDAO: the singleton access object of the master table `unlockCondition` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UnlockConditionDAO final : public TableDAO<UnlockConditionDAO, DatabaseSchema::kUnlockCondition> {
    friend class TableDAO<UnlockConditionDAO, DatabaseSchema::kUnlockCondition>;
    UnlockConditionDAO() = default;
};
