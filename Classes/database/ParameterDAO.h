// ParameterDAO: the singleton access object of the master table `parameter` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class ParameterDAO final : public TableDAO<ParameterDAO, DatabaseSchema::kParameter> {
    friend class TableDAO<ParameterDAO, DatabaseSchema::kParameter>;
    ParameterDAO() = default;
};
