// MedalDAO: the singleton access object of the master table `medal` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class MedalDAO final : public TableDAO<MedalDAO, DatabaseSchema::kMedal> {
    friend class TableDAO<MedalDAO, DatabaseSchema::kMedal>;
    MedalDAO() = default;
};
