#include "util/MasterValues.h"

#include "Manager/GameManager.h"
#include "util/NumberUtil.h"

namespace VDUtil {

float MasterValues::parameter(const std::string& key) { return GameManager::getInstance()->getParameter(key); }

int MasterValues::parameterInt(const std::string& key) { return NumberUtil::toInt(parameter(key)); }

std::string MasterValues::word(const std::string& key) { return GameManager::getInstance()->getWord(key); }

}  // namespace VDUtil
