// PriceDAO: the singleton access object of the master table `price` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class PriceDAO final : public TableDAO<PriceDAO, DatabaseSchema::kPrice> {
    friend class TableDAO<PriceDAO, DatabaseSchema::kPrice>;
    PriceDAO() = default;
};
