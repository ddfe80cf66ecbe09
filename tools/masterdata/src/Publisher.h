// Publisher: turns a folder of master-data sources into the four documents in a folder that any static web server
// can serve (OUT/prd/version-ver3.json.encrypted.zip and the game, sprout and sproutEvent documents).
//
// What a game downloads must never go wrong silently, so publishing:
//  - refuses sources that do not lint clean, the app's assets included (a picture or sound the app lacks);
//  - compares with what OUT already holds: a document whose version is lower than the one held is refused (unless
//    --every-time-update makes every game download everything), and so is a document whose content changed while
//    its version did not rise, unless `bump` raises the changed documents' versions (and only theirs) above the held
//    ones; the list of changed rows is written to `changes`;
//  - cannot half-happen: the documents are written into a new folder beside OUT/prd and renamed into place one by
//    one, the version document last, so a game that reads the version document always finds documents at least as
//    new as it says (a game polling during a publish sees the old versions or the new ones, never a new version
//    with old content). Unchanged documents are left as they are.
// The output is byte-for-byte repeatable for the same sources and versions. Any thread; one publish per OUT at a
// time.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Document.h"

namespace masterdata {

class Publisher {
public:
    struct Options {
        VersionOverrides versions;
        uint8_t scrambleKey = 0;
        bool bump = false;                // raise the versions of changed documents above what OUT holds
        std::string assetsFolder;         // the app to check against (AppAssets); empty: AppAssets::defaultFolder()
        std::ostream* changes = nullptr;  // where the changed rows and the published versions are listed
        // Called after each document is put in place, with its path under OUT (the test of the order widens the
        // moments between the renames with it).
        std::function<void(const std::string&)> onPlaced;
    };

    // True when OUT holds the sources' documents afterwards (written, or already there); faults and errors go to
    // `log`, and nothing in OUT changes then.
    static bool publish(const std::string& sourceFolder, const std::string& outFolder, const Options& options,
                        std::ostream& log);
};

}  // namespace masterdata
