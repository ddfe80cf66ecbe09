// LocalNotificationDAO: the singleton access object of the master table `localNotification` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class LocalNotificationDAO final : public TableDAO<LocalNotificationDAO, DatabaseSchema::kLocalNotification> {
    friend class TableDAO<LocalNotificationDAO, DatabaseSchema::kLocalNotification>;
    LocalNotificationDAO() = default;
};
