// UserDateConditionSproutGroupDAO: the singleton access object of the user table `userDateConditionSproutGroup` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UserDateConditionSproutGroupDAO final
    : public TableDAO<UserDateConditionSproutGroupDAO, DatabaseSchema::kUserDateConditionSproutGroup> {
    friend class TableDAO<UserDateConditionSproutGroupDAO, DatabaseSchema::kUserDateConditionSproutGroup>;
    UserDateConditionSproutGroupDAO() = default;
};
