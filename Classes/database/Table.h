// Table<Record>: the rows of one user table in memory, by id, and which of them changed since the last save.
//
// A row is read with find (an iterator, end() when there is none), get (the row; std::out_of_range when there is
// none) or by walking the table; none of these makes a row. A row is changed only through edit(id), which makes it
// from the table's first values (database/UserRecords.h) when it is missing and marks it for the next save:
// nobody else keeps a list of what to write. GameManager::saveData takes the marks and gives them back when the
// save fails, so a change is never lost to a failed write.
//
// The table's declaration is found by the record type (DatabaseSchema::tableOfRecord). Engine thread only.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "database/DatabaseSchema.h"
#include "engine/Clock.h"

template <class Record>
class Table {
public:
    using Rows = std::map<int, Record>;
    using const_iterator = typename Rows::const_iterator;

    // ---- Reading: never makes a row ----
    const_iterator find(int id) const { return m_rows.find(id); }
    const Record& get(int id) const {
        const auto found = m_rows.find(id);
        if (found == m_rows.end())
            throw std::out_of_range(std::string(declaration().name) + " has no row " + std::to_string(id));
        return found->second;
    }
    bool contains(int id) const { return m_rows.count(id) != 0; }
    std::size_t count(int id) const { return m_rows.count(id); }
    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const_iterator begin() const { return m_rows.begin(); }
    const_iterator end() const { return m_rows.end(); }

    // ---- Changing ----
    // The row to change, marked for the next save; a missing one is made from the first values, its key columns
    // set to `id`.
    Record& edit(int id) {
        return edit(id, [](Record&) {});
    }
    // The same; `initialize` fills in what a new row takes beyond its first values (it runs only for a new row).
    template <class Initialize>
    Record& edit(int id, Initialize&& initialize) {
        mark(id);
        auto found = m_rows.find(id);
        if (found != m_rows.end()) return found->second;
        Record& record = m_rows.emplace(id, firstRecord(id)).first->second;
        initialize(record);
        return record;
    }
    // The row at `place` (found with find, not end()), marked, without searching for it again: the field writes
    // every growing hole's record on every frame.
    Record& edit(const_iterator place) {
        mark(place->first);
        return m_rows.erase(place, place)->second;
    }

    // ---- Loading and saving (GameManager) ----
    // A row as the file holds it: not marked.
    void load(int id, Record record) { m_rows[id] = std::move(record); }
    // Rows dropped from memory only, marks and all; the file keeps what it holds (a test setting up its player).
    void erase(int id) {
        m_rows.erase(id);
        unmark(id);
    }
    void clear() {
        m_rows.clear();
        m_changed.clear();
        m_markBits.clear();
    }
    // The ids changed since the last save that went through, ascending.
    const std::set<int>& changed() const { return m_changed; }
    // The marks handed to a save, which gives them back with restoreChanged when it fails.
    std::set<int> takeChanged() {
        for (int id : m_changed) setMarkBit(id, false);
        return std::exchange(m_changed, {});
    }
    void restoreChanged(const std::set<int>& ids) {
        for (int id : ids) mark(id);
    }
    // A mark dropped by the periodic save for a row the file already holds as it is.
    void forgetChange(int id) { unmark(id); }

    // The row a new record of this table starts as.
    static Record firstRecord(int id) {
        return DatabaseSchema::firstRecord<Record>(declaration(), static_cast<long>(engine::WallClock::nowSeconds()),
                                                   id);
    }
    static const DatabaseSchema::TableDeclaration& declaration() { return DatabaseSchema::tableOfRecord<Record>(); }

private:
    // A row marked again before the next save (a growing hole, every frame) costs a look at its bit, not a search
    // of the set; ids from 0 below kMarkBitIds have a bit, any other id is looked for in the set.
    static constexpr int kMarkBitIds = 1 << 16;
    void mark(int id) {
        if (id >= 0 && static_cast<std::size_t>(id) < m_markBits.size() && m_markBits[static_cast<std::size_t>(id)])
            return;
        m_changed.insert(id);
        setMarkBit(id, true);
    }
    void unmark(int id) {
        m_changed.erase(id);
        setMarkBit(id, false);
    }
    void setMarkBit(int id, bool marked) {
        if (id < 0 || id >= kMarkBitIds) return;
        const auto index = static_cast<std::size_t>(id);
        if (index >= m_markBits.size()) {
            if (!marked) return;
            m_markBits.resize(index + 1, false);
        }
        m_markBits[index] = marked;
    }

    Rows m_rows;
    std::set<int> m_changed;
    std::vector<bool> m_markBits;  // m_markBits[id]: id is in m_changed
};
