// RelativeFrequencyDAO: the singleton access object of the master table `relativeFrequency` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class RelativeFrequencyDAO final : public TableDAO<RelativeFrequencyDAO, DatabaseSchema::kRelativeFrequency> {
    friend class TableDAO<RelativeFrequencyDAO, DatabaseSchema::kRelativeFrequency>;
    RelativeFrequencyDAO() = default;
};
