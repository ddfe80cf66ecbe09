// HeaderCheck: a source file's header line against the game's columns of its table. Each column that differs is a
// fault naming that column as the file writes it (a typo "rnak3" is reported as "rnak3", with the game's name of
// that place), so the other faults of the table are not hidden behind one message: when the rows can still be read
// by the game's names, the table comes back with the game's header and the linter checks it as usual.
// Stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Linter.h"

namespace masterdata {

// Faults for every difference; the table under the game's names when the rest of it can still be checked: with the
// same number of columns the rows are read in place (the header line is the one that is wrong: a typo, two names
// swapped), otherwise by name when every game column is there (extra columns left out).
std::optional<TsvTable> reconcileHeader(const TsvTable& table, const std::vector<std::string>& gameColumns,
                                        std::vector<Fault>& faults);

}  // namespace masterdata
