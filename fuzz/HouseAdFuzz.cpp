// The house-ad answer: the JSON list of our own ads the desktop host reads for the banner and full-screen spots.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdService.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::AdService::parseHouseAds(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    return 0;
}
