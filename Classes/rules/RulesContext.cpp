#include "rules/RulesContext.h"

#include "util/NumberUtil.h"

namespace Rules {

float MasterTables::parameter(const std::string& key) const { return MasterRecords::parameterOf(&parameters, key); }

int MasterTables::parameterInt(const std::string& key) const { return VDUtil::NumberUtil::toInt(parameter(key)); }

}  // namespace Rules
