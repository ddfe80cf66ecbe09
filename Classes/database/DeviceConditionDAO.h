// DeviceConditionDAO: the singleton access object of the master table `deviceCondition` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class DeviceConditionDAO final : public TableDAO<DeviceConditionDAO, DatabaseSchema::kDeviceCondition> {
    friend class TableDAO<DeviceConditionDAO, DatabaseSchema::kDeviceCondition>;
    DeviceConditionDAO() = default;
};
