// LaboratoryDAO: the singleton access object of the master table `laboratory` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class LaboratoryDAO final : public TableDAO<LaboratoryDAO, DatabaseSchema::kLaboratory> {
    friend class TableDAO<LaboratoryDAO, DatabaseSchema::kLaboratory>;
    LaboratoryDAO() = default;
};
