#include "HeaderCheck.h"

#include <algorithm>

namespace masterdata {
namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

int position(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

}  // namespace

std::optional<TsvTable> reconcileHeader(const TsvTable& table, const std::vector<std::string>& gameColumns,
                                        std::vector<Fault>& faults) {
    const std::vector<std::string>& header = table.getHeader();
    auto fault = [&](std::size_t index, const std::string& message) {
        const std::string& name = index < header.size() ? header[index] : gameColumns[index];
        faults.push_back({table.getFileName(), 1, name.empty() ? "column " + std::to_string(index + 1) : name,
                          Fault::kFamily::kStructure, message});
    };
    const int columns = static_cast<int>(gameColumns.size());
    std::vector<int> byName;
    for (const auto& name : gameColumns) byName.push_back(position(header, name));
    const bool allNamed = std::none_of(byName.begin(), byName.end(),
                                       [&](int at) { return at == static_cast<int>(header.size()); });

    if (header.size() == gameColumns.size()) {
        // As many columns as the game's: each name that differs is taken for the game's name in its place.
        std::vector<int> inPlace;
        for (std::size_t i = 0; i < header.size(); ++i) {
            inPlace.push_back(static_cast<int>(i));
            if (header[i] != gameColumns[i])
                fault(i, "column " + std::to_string(i + 1) + " of the header must be " + quoted(gameColumns[i]) +
                             ", found " + quoted(header[i]) + "; the rows are checked as if it were " +
                             quoted(gameColumns[i]));
        }
        return table.withColumns(gameColumns, inPlace);
    }
    if (allNamed) {
        // Every column is there besides extra ones: those are named and left out, the rows read by name.
        for (std::size_t i = 0; i < header.size(); ++i) {
            const int game = position(gameColumns, header[i]);
            if (game == columns)
                fault(i, quoted(header[i]) + " is no column of the game's table; the rows are checked without it");
            else if (game != static_cast<int>(i))
                fault(i, quoted(header[i]) + " is the game's column " + std::to_string(game + 1) + ", not column " +
                             std::to_string(i + 1) + ": the header names the game's columns in order");
        }
        return table.withColumns(gameColumns, byName);
    }
    for (std::size_t i = 0; i < gameColumns.size(); ++i)
        if (byName[i] == static_cast<int>(header.size()))
            faults.push_back({table.getFileName(), 1, gameColumns[i], Fault::kFamily::kStructure,
                              "the header lacks the game's column " + quoted(gameColumns[i]) + " (column " +
                                  std::to_string(i + 1) + " of " + std::to_string(columns) + ")"});
    for (std::size_t i = 0; i < header.size(); ++i)
        if (position(gameColumns, header[i]) == columns)
            fault(i, quoted(header[i]) + " is no column of the game's table");
    return std::nullopt;
}

}  // namespace masterdata
