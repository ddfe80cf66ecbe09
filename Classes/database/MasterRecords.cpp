#include "database/MasterRecords.h"

#include "engine/Log.h"

namespace MasterRecords {

float parameterOf(const ParameterMap* parameters, const std::string& key) {
    const auto found = parameters ? parameters->find(key) : ParameterMap::const_iterator();
    if (!parameters || found == parameters->end()) {
        engine::Log::warning("parameter \"%s\" is not in the master data", key.c_str());
        return 0;
    }
    return found->second;
}

std::string wordOf(const WordMap* words, const std::string& key) {
    const auto found = words ? words->find(key) : WordMap::const_iterator();
    if (!words || found == words->end()) {
        engine::Log::warning("word \"%s\" is not in the master data", key.c_str());
        return {};
    }
    return found->second;
}

}  // namespace MasterRecords
