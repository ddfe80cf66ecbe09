// VDUtil::MasterValues: the game's reading of the parameter map and the word map of GameManager.
//
// Master data is expected to hold every key the game reads; a missing one is a master-data fault. It yields 0 (or an
// empty text) and one warning line per key, so a bad document shows in the log instead of crashing the rules.
// Engine thread only.
#pragma once

#include <string>

namespace VDUtil {

class MasterValues {
public:
    static float parameter(const std::string& key);
    // The parameter truncated toward zero, as the rules read counts and intervals, and held to what an int holds.
    static int parameterInt(const std::string& key);
    static std::string word(const std::string& key);
};

}  // namespace VDUtil
