// VDUtil::MasterValues: the game's reading of the tuning parameters and the words of the master data.
//
// Master data is expected to hold every key the game reads; a missing one is a master-data fault. It yields 0 (or an
// empty text) and one warning line per key, so a bad document shows in the log instead of crashing the rules.
// The tables read are the game state's own, which hands them in when it is made (GameManager); the field's rules
// read theirs through their context instead. Engine thread only.
#pragma once

#include <string>

#include "database/MasterRecords.h"

namespace VDUtil {

class MasterValues {
public:
    static float parameter(const std::string& key);
    // The parameter truncated toward zero, as the rules read counts and intervals, and held to what an int holds.
    static int parameterInt(const std::string& key);
    static std::string word(const std::string& key);

    // The tables the values come from; null for none (every key then reads as missing).
    static void readFrom(const MasterRecords::ParameterMap* parameters, const MasterRecords::WordMap* words);
};

}  // namespace VDUtil
