#include "util/MasterValues.h"

#include "util/NumberUtil.h"

namespace VDUtil {
namespace {

const MasterRecords::ParameterMap* g_parameters = nullptr;
const MasterRecords::WordMap* g_words = nullptr;

}  // namespace

void MasterValues::readFrom(const MasterRecords::ParameterMap* parameters, const MasterRecords::WordMap* words) {
    g_parameters = parameters;
    g_words = words;
}

float MasterValues::parameter(const std::string& key) { return MasterRecords::parameterOf(g_parameters, key); }

int MasterValues::parameterInt(const std::string& key) { return NumberUtil::toInt(parameter(key)); }

std::string MasterValues::word(const std::string& key) { return MasterRecords::wordOf(g_words, key); }

}  // namespace VDUtil
