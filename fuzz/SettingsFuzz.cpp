// The settings file: "UserDefault.json" (and its backup) as found on disk, loaded and read back.
//
// Input: the main file's bytes, then optionally a 0xFF byte and the backup's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "engine/UserDefault.h"

namespace {

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = sprout::fuzz::scratchDir();
    const std::string main = dir + engine::UserDefault::kFileName;
    const std::string backup = main + engine::UserDefault::kBackupSuffix;
    size_t split = 0;
    while (split < size && data[split] != 0xFF) ++split;
    writeFile(main, data, split);
    if (split < size) {
        writeFile(backup, data + split + 1, size - split - 1);
    } else {
        std::remove(backup.c_str());
    }
    std::remove((main + engine::UserDefault::kCorruptSuffix).c_str());
    engine::UserDefault settings(dir);
    settings.getBoolForKey("SOUND_SWITCH", true);
    settings.getIntegerForKey("bgmVolume", 100);
    settings.getDoubleForKey("scale", 1.0);
    settings.getStringForKey("name");
    return 0;
}
