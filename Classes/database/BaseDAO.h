// BaseDAO: the singleton access object of the master table `base` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class BaseDAO final : public TableDAO<BaseDAO, DatabaseSchema::kBase> {
    friend class TableDAO<BaseDAO, DatabaseSchema::kBase>;
    BaseDAO() = default;
};
