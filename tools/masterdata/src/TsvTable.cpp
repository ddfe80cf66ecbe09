#include "TsvTable.h"

#include "engine/Utf8.h"

#include <fstream>
#include <sstream>

namespace masterdata {
namespace {

// Splits one line at tabs and resolves the escapes; false with a message on a bad escape.
bool splitFields(const std::string& line, std::vector<std::string>& out, std::string& error) {
    // Starting with one empty field makes n tabs give n + 1 fields: "a", tab, tab, "b" yields "a",
    // "" and "b", and a trailing tab yields a last empty field.
    out.assign(1, std::string());
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\') {
            if (i + 1 >= line.size()) {
                error = "a backslash ends the line (write \\\\ for a backslash)";
                return false;
            }
            // Stepping past the escaped character keeps it from being read again: two backslashes
            // followed by n give one backslash and the letter n, not a line break.
            char n = line[++i];
            if (n == 'n') out.back() += '\n';
            else if (n == 't') out.back() += '\t';
            else if (n == '\\') out.back() += '\\';
            else {
                error = std::string("unknown escape \\") + n + " (only \\n, \\t and \\\\ are known)";
                return false;
            }
        } else {
            out.back() += c;
        }
    }
    return true;
}

}  // namespace

TsvTable TsvTable::parse(const std::string& fileName, const std::string& input) {
    TsvTable table;
    table.m_fileName = fileName;
    std::string bytes = input;
    // A leading byte order mark would otherwise become part of the first column's name, and
    // lookups of that column would miss.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    if (!engine::utf8::isValid(bytes)) {
        table.m_problems.push_back({0, "", "the file is not valid UTF-8"});
        return table;
    }
    std::istringstream in(bytes);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline strips only the line feed, so the carriage return of a Windows line ending would
        // stay in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skipped lines have already been counted, so reported numbers match what an editor shows.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::string error;
        if (!splitFields(line, fields, error)) {
            table.m_problems.push_back({lineNumber, "", error});
            continue;
        }
        if (!table.hasHeader()) {
            table.m_header = fields;
            continue;
        }
        // Mismatched rows are dropped, not padded, so each row kept by parse has exactly one field
        // per header column.
        if (fields.size() != table.m_header.size()) {
            table.m_problems.push_back({lineNumber, "",
                                        "the row has " + std::to_string(fields.size()) + " fields, the header " +
                                            std::to_string(table.m_header.size())});
            continue;
        }
        table.m_rows.push_back({lineNumber, std::move(fields)});
    }
    if (!table.hasHeader()) table.m_problems.push_back({0, "", "the file has no header line"});
    return table;
}

TsvTable TsvTable::readFile(const std::string& path) {
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path as the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        TsvTable table;
        table.m_fileName = name;
        table.m_problems.push_back({0, "", "the file is missing or cannot be read"});
        return table;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return parse(name, bytes.str());
}

int TsvTable::columnIndex(const std::string& name) const {
    // If a column name occurs twice, the first one wins.
    for (std::size_t i = 0; i < m_header.size(); ++i)
        if (m_header[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& TsvTable::field(const TsvRow& row, const std::string& column) const {
    // The method returns a reference, so the empty result needs storage that outlives the call.
    static const std::string kEmpty;
    int index = columnIndex(column);
    if (index < 0 || index >= static_cast<int>(row.fields.size())) return kEmpty;
    return row.fields[index];
}

TsvTable TsvTable::withColumns(const std::vector<std::string>& header, const std::vector<int>& from) const {
    TsvTable out;
    out.m_fileName = m_fileName;
    out.m_header = header;
    out.m_problems = m_problems;
    for (const auto& row : m_rows) {
        TsvRow moved{row.line, {}};
        for (int index : from)
            moved.fields.push_back(index >= 0 && index < static_cast<int>(row.fields.size()) ? row.fields[index] : "");
        out.m_rows.push_back(std::move(moved));
    }
    return out;
}

std::string TsvTable::escapeField(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

}  // namespace masterdata
