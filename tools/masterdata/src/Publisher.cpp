#include "Publisher.h"

#include <filesystem>

#include "Linter.h"
#include "engine/FileUtils.h"

namespace masterdata {

bool Publisher::publish(const std::string& sourceFolder, const std::string& outFolder, const Options& options,
                        std::ostream& log) {
    for (const auto& [name, version] : {std::pair{"game", options.versions.game},
                                        std::pair{"sprout", options.versions.sprout},
                                        std::pair{"sproutEvent", options.versions.sproutEvent}}) {
        if (version && (*version < 0 || *version > DatabaseSchema::kLargestVersion)) {
            log << "masterdata: the " << name << " version " << *version << " is not a whole number from 0 to "
                << DatabaseSchema::kLargestVersion << "; nothing published\n";
            return false;
        }
    }
    MasterSource source = MasterSource::readFolder(sourceFolder);
    std::vector<Fault> faults = Linter::lint(source);
    if (!faults.empty()) {
        for (const auto& f : faults) log << f.toString() << "\n";
        log << "masterdata: " << faults.size() << " fault(s) in " << sourceFolder << "; nothing published\n";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(outFolder) / "prd", ec);
    if (ec) {
        log << "masterdata: cannot create " << outFolder << "/prd: " << ec.message() << "\n";
        return false;
    }
    for (int type = DatabaseSchema::kMasterVersion; type <= DatabaseSchema::kMasterSproutEvent; ++type) {
        std::string text = Document::build(source, type, options.versions).dump();
        auto archive = Document::pack(text, Document::entryName(type), options.scrambleKey);
        std::string path = outFolder + "/" + Document::documentPath(type);
        if (!archive || !engine::FileUtils::getInstance()->writeDataAtomically(path, *archive)) {
            log << "masterdata: cannot write " << path << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace masterdata
