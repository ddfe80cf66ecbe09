// WordDAO: the singleton access object of the master table `word` (columns in DatabaseSchema.h). Engine thread only.
#pragma once

#include "database/TableDAO.h"

class WordDAO final : public TableDAO<WordDAO, DatabaseSchema::kWord> {
    friend class TableDAO<WordDAO, DatabaseSchema::kWord>;
    WordDAO() = default;
};
