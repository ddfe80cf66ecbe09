// TsvTable: one master-data source file (data/master/TABLE.tsv) read into rows of text fields.
//
// The format is documented in data/master/README.md: UTF-8, the first line names the columns, one row per line,
// fields separated by tabs, "\n", "\t" and "\\" escapes inside a field, '#' lines and empty lines ignored.
// Problems found while reading (bad escapes, invalid UTF-8, a row with the wrong field count) are kept as
// SourceProblem entries for the linter to report; reading itself never fails halfway. Any thread.
#pragma once

#include <string>
#include <vector>

namespace masterdata {

struct SourceProblem {
    int line = 0;        // 1-based line in the file, 0 for the file as a whole
    std::string column;  // column name when known
    std::string message;
};

struct TsvRow {
    int line = 0;                     // 1-based line number in the file
    std::vector<std::string> fields;  // unescaped, one per header column when the row is well formed
};

class TsvTable {
public:
    // Parses the bytes of a file. `fileName` is only used in problems.
    static TsvTable parse(const std::string& fileName, const std::string& bytes);
    // Reads and parses a file; a missing or unreadable file gives a table with one problem and no header.
    static TsvTable readFile(const std::string& path);

    const std::string& getFileName() const { return m_fileName; }
    const std::vector<std::string>& getHeader() const { return m_header; }
    const std::vector<TsvRow>& getRows() const { return m_rows; }
    const std::vector<SourceProblem>& getProblems() const { return m_problems; }
    bool hasHeader() const { return !m_header.empty(); }

    // Index of a header column, -1 when absent.
    int columnIndex(const std::string& name) const;
    // The field of a row by column name; empty when the column or the field is missing.
    const std::string& field(const TsvRow& row, const std::string& column) const;

    // The same rows under another header: column i of the result is column from[i] of this table.
    TsvTable withColumns(const std::vector<std::string>& header, const std::vector<int>& from) const;

    // Escapes one field for writing (the inverse of the reader's unescaping).
    static std::string escapeField(const std::string& text);

private:
    std::string m_fileName;
    std::vector<std::string> m_header;
    std::vector<TsvRow> m_rows;
    std::vector<SourceProblem> m_problems;
};

}  // namespace masterdata
