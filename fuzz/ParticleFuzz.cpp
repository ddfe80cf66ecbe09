// The particle loader: our small particle format parsed from bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/ParticleEmitter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    engine::ParticleConfig::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.plist", &error);
    return 0;
}
