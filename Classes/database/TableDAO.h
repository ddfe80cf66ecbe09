// TableDAO<kTable>: the access object of one declared table of "sprout.db", one template for every table. Each
// instance is a never-destroyed singleton (created on the first getInstance) whose table name and columns come from
// the table's entry in DatabaseSchema.h (the column lists of database/MasterRecords.h and UserRecords.h), and which
// reads whole records through those columns. Engine thread only.
#pragma once

#include "database/DatabaseSchema.h"
#include "database/Table.h"
#include "database/sqliteDAO.h"

template <DatabaseSchema::kTable Kind>
class TableDAO final : public sqliteDAO {
public:
    static constexpr DatabaseSchema::kTable kTableKind = Kind;

    static TableDAO* getInstance() {
        // Never destroyed, like the generic instances: an exit handler may still ask for a table.
        static TableDAO* instance = [] {
            auto* dao = new TableDAO();
            dao->initParam();
            return dao;
        }();
        return instance;
    }

    using sqliteDAO::initParam;
    int createTable() { return sqliteDAO::createTable(); }

    // Every row as a record, read through the table's columns (database/MasterRecords.h, UserRecords.h).
    template <class Record>
    std::vector<Record> getAllRecords() {
        std::vector<Record> records;
        for (const Row& row : getAllData()) records.push_back(DatabaseSchema::readRecord<Record>(declaration(), row));
        return records;
    }
    // Every row read into `map`, each record under its member `key`; records already there with other keys stay.
    template <class Map, class Key>
    void readAllInto(Map& map, Key Map::mapped_type::*key) {
        for (auto& record : getAllRecords<typename Map::mapped_type>()) map[record.*key] = record;
    }
    // The same into a user table, as the file holds them (not marked for the save).
    template <class Record, class Key>
    void readAllInto(Table<Record>& table, Key Record::*key) {
        for (auto& record : getAllRecords<Record>()) table.load(static_cast<int>(record.*key), std::move(record));
    }
    static const DatabaseSchema::TableDeclaration& declaration() { return *DatabaseSchema::findTable(Kind); }

private:
    TableDAO() = default;

    void initParam() override {
        setTableDeclaration(declaration().name, DatabaseSchema::columnNames(declaration()),
                            DatabaseSchema::columnDefinitions(declaration()));
    }
};
