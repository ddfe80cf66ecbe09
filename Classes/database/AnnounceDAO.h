// AnnounceDAO: the singleton access object of the master table `announce` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class AnnounceDAO final : public TableDAO<AnnounceDAO, DatabaseSchema::kAnnounce> {
    friend class TableDAO<AnnounceDAO, DatabaseSchema::kAnnounce>;
    AnnounceDAO() = default;
};
