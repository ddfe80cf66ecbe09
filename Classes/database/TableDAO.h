// TableDAO: the base of the one-per-table DAO classes (BaseDAO, UserStatusDAO, ...). Each is a never-destroyed
// singleton (created on the first getInstance, which then calls initParam) whose table name and columns come from
// its entry in DatabaseSchema.h, and which reads and writes whole records through the table's columns.
// Engine thread only.
#pragma once

#include "database/DatabaseSchema.h"
#include "database/sqliteDAO.h"

template <class Derived, DatabaseSchema::kTable Table>
class TableDAO : public sqliteDAO {
public:
    static constexpr DatabaseSchema::kTable kTableKind = Table;

    static Derived* getInstance() {
        if (!m_mySingleton) {
            m_mySingleton = new Derived();
            m_mySingleton->initParam();
        }
        return m_mySingleton;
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
    // Inserts or overwrites the record's row, every column through its declaration; 0 when written.
    template <class Record>
    int replaceRecord(const Record& record) {
        return replaceValues(DatabaseSchema::recordValues(declaration(), record));
    }
    // The same for a record's values already made (DatabaseSchema::recordValues), one per column in table order.
    int replaceValues(const std::vector<std::string>& values) {
        static const std::string columns = DatabaseSchema::saveColumnList(declaration());
        return replaceBySentence(columns, values);
    }

protected:
    TableDAO() = default;

    void initParam() override {
        setTableDeclaration(declaration().name, DatabaseSchema::columnNames(declaration()),
                            DatabaseSchema::columnDefinitions(declaration()));
    }

    static const DatabaseSchema::TableDeclaration& declaration() { return *DatabaseSchema::findTable(Table); }

private:
    static inline Derived* m_mySingleton = nullptr;
};
