// InstalledApplicationDAO: the singleton access object of the master table `installedApplication` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class InstalledApplicationDAO final : public TableDAO<InstalledApplicationDAO, DatabaseSchema::kInstalledApplication> {
    friend class TableDAO<InstalledApplicationDAO, DatabaseSchema::kInstalledApplication>;
    InstalledApplicationDAO() = default;
};
