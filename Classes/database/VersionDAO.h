// VersionDAO: the singleton access object of the master table `version` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class VersionDAO final : public TableDAO<VersionDAO, DatabaseSchema::kVersion> {
    friend class TableDAO<VersionDAO, DatabaseSchema::kVersion>;
    VersionDAO() = default;
};
