// TableDAO: the base of the one-per-table DAO classes (BaseDAO, UserStatusDAO, ...). Each is a never-destroyed
// singleton (created on the first getInstance, which then calls initParam) whose table name and columns come from
// its entry in DatabaseSchema.h: the column list text split by FieldName, as many names as definitions.
// Engine thread only.
#pragma once

#include "database/DatabaseSchema.h"
#include "database/FieldName.h"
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

protected:
    TableDAO() = default;

    void initParam() override {
        const DatabaseSchema::TableDeclaration* declaration = DatabaseSchema::findTable(Table);
        setTableDeclaration(declaration->name, FieldName(declaration->columnList).take(declaration->definitions.size()),
                            DatabaseSchema::columnDefinitions(*declaration));
    }

private:
    static inline Derived* m_mySingleton = nullptr;
};
