// SkinnySproutDAO: the singleton access object of the master table `skinnySprout` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class SkinnySproutDAO final : public TableDAO<SkinnySproutDAO, DatabaseSchema::kSkinnySprout> {
    friend class TableDAO<SkinnySproutDAO, DatabaseSchema::kSkinnySprout>;
    SkinnySproutDAO() = default;
};
