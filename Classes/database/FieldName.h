// FieldName: turns a column list written as one text ("id, key, value") into names. Every comma splits (empty
// parts stay, so a trailing comma gives a last, empty name) and each part is trimmed at both ends. The DAOs take
// as many of the names as they declare definitions. Pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "database/DatabaseSchema.h"

class FieldName {
public:
    explicit FieldName(const std::string& list) : m_names(DatabaseSchema::splitColumnList(list)) {}
    const std::vector<std::string>& getNames() const { return m_names; }
    // The first `count` names (fewer when the list is shorter).
    std::vector<std::string> take(std::size_t count) const {
        return {m_names.begin(), m_names.begin() + static_cast<std::ptrdiff_t>(std::min(count, m_names.size()))};
    }

private:
    std::vector<std::string> m_names;
};
