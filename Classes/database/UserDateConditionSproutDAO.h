// UserDateConditionSproutDAO: the singleton access object of the user table `userDateConditionSprout` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class UserDateConditionSproutDAO final
    : public TableDAO<UserDateConditionSproutDAO, DatabaseSchema::kUserDateConditionSprout> {
    friend class TableDAO<UserDateConditionSproutDAO, DatabaseSchema::kUserDateConditionSprout>;
    UserDateConditionSproutDAO() = default;
};
