// HumidityDAO: the singleton access object of the master table `humidity` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class HumidityDAO final : public TableDAO<HumidityDAO, DatabaseSchema::kHumidity> {
    friend class TableDAO<HumidityDAO, DatabaseSchema::kHumidity>;
    HumidityDAO() = default;
};
