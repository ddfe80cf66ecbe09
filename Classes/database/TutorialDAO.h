// TutorialDAO: the singleton access object of the master table `tutorial` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class TutorialDAO final : public TableDAO<TutorialDAO, DatabaseSchema::kTutorial> {
    friend class TableDAO<TutorialDAO, DatabaseSchema::kTutorial>;
    TutorialDAO() = default;
};
