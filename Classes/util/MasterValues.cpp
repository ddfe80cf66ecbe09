/*
 * Forwards each lookup to the GameManager singleton; the integer form goes through the float one,
 * so 2.9 reads as 2.
 */
#include "util/MasterValues.h"

#include "Manager/GameManager.h"

namespace VDUtil {

float MasterValues::parameter(const std::string& key) { return GameManager::getInstance()->getParameter(key); }

int MasterValues::parameterInt(const std::string& key) { return static_cast<int>(parameter(key)); }

std::string MasterValues::word(const std::string& key) { return GameManager::getInstance()->getWord(key); }

}  // namespace VDUtil
