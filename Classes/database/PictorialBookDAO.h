// PictorialBookDAO: the singleton access object of the master table `pictorialBook` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class PictorialBookDAO final : public TableDAO<PictorialBookDAO, DatabaseSchema::kPictorialBook> {
    friend class TableDAO<PictorialBookDAO, DatabaseSchema::kPictorialBook>;
    PictorialBookDAO() = default;
};
