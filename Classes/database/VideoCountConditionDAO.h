// VideoCountConditionDAO: the singleton access object of the master table `videoCountCondition` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class VideoCountConditionDAO final : public TableDAO<VideoCountConditionDAO, DatabaseSchema::kVideoCountCondition> {
    friend class TableDAO<VideoCountConditionDAO, DatabaseSchema::kVideoCountCondition>;
    VideoCountConditionDAO() = default;
};
