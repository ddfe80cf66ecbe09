// AssetCheck: the linter's check of a catalogue against the app it is published for. Every picture, sound,
// animation, logo and trophy a row names must be in the game's asset folder (AppAssets); each one missing is a
// "missing-asset" fault naming the file, line and column of the row. The game's import never sees the app's
// folder, so this check is the linter's alone. Stateless; any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AppAssets.h"
#include "Linter.h"

namespace masterdata {

// `table` gives a table's rows by table name once its header is known good (null otherwise).
void checkAssets(const AppAssets& assets, const std::function<const TsvTable*(const std::string&)>& table,
                 std::vector<Fault>& faults);

}  // namespace masterdata
