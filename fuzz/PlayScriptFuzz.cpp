// The play-script parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PlayScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Passing the explicit size keeps embedded zero bytes in the text, and empty input becomes an
    // empty string; the result is discarded.
    host::PlayScript::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    return 0;
}
