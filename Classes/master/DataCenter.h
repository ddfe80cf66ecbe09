// DataCenter: rebuilds one master table from parsed document data: the document's columns, drop, create, insert
// every row. Run it inside a DatabaseTransaction (ParseCenter::importDocument does) so a failed step leaves the
// old table. Engine thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "database/sqliteDAO.h"

template <class DAO>
class DataCenter {
public:
    using TextRows = std::vector<std::vector<std::string>>;

    // True when every step succeeded.
    static bool dataRegister(DAO dao, const std::string& table, const std::map<std::string, TextRows>& parsed) {
        auto structure = parsed.find(table + "Structure");
        auto detail = parsed.find(table + "Detail");
        if (!dao || structure == parsed.end()) return false;
        dao->initParam(table, structure->second);
        if (dao->dropTable() != 0) return false;
        if (dao->createDroppedTable() != 0) return false;
        static const TextRows kNoRows;
        // The caller's transaction is rolled back whole on a failure: the rows need no savepoint of their own.
        return dao->insertParseDataInTransaction(detail == parsed.end() ? kNoRows : detail->second) == 0;
    }
};
