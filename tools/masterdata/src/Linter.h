// Linter: checks master-data sources for everything the game assumes present or consistent, and names each fault
// with its file, row (line) and column. Families: structure (files, headers, field counts), type (a value that
// does not fit the column's declared type), missing key (a parameter, word, tutorial step, medal rule or
// per-sprout row the game looks up), duplicate id, dangling id (a reference to a row that does not exist), bad
// date, bad value (a value of the right type the rules cannot use, such as a probability above 100), missing asset
// (a picture, sound, animation, logo or trophy a row names that the app does not have; AssetCheck.h). The value
// rules are the game's own (master/MasterRules.h), the ones its import applies to a downloaded document.
// Stateless; any thread.
#pragma once

#include <string>
#include <vector>

#include "MasterSource.h"
#include "master/MasterRules.h"

namespace masterdata {

class AppAssets;

struct Fault {
    using kFamily = MasterRules::kFamily;

    std::string file;    // "base.tsv"
    int line = 0;        // 1-based line of the row, 0 when the fault is about the file or a missing row
    std::string column;  // column name, empty when not about one column
    kFamily family = kFamily::kStructure;
    std::string message;

    // "base.tsv:12:sproutId: dangling-id: ..." (line and column left out when not known).
    std::string toString() const;
    static const char* familyName(kFamily family);
};

class Linter {
public:
    // With `assets`, also every picture, sound and animation the rows name is looked for in the app's folder.
    static std::vector<Fault> lint(const MasterSource& source, const AppAssets* assets = nullptr);
};

}  // namespace masterdata
