/*
 * Runs a gated pipeline: check the version overrides, read and lint the sources, prepare the
 * output folder, then build, pack and write one document after another. Nothing on disk is touched
 * until the overrides and the sources have passed. The first failure is logged and ends the run
 * with false.
 */
#include "Publisher.h"

#include <filesystem>

#include "Linter.h"
#include "engine/FileUtils.h"

namespace masterdata {

bool Publisher::publish(const std::string& sourceFolder, const std::string& outFolder, const Options& options,
                        std::ostream& log) {
    for (const auto& [name, version] :
         {std::pair{"game", options.versions.game}, std::pair{"sprout", options.versions.sprout},
          std::pair{"sproutEvent", options.versions.sproutEvent}}) {
        // An unset override passes unchecked; only a version that was given must lie in the range,
        // both ends included.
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
    // A path from the command line means the working directory's, never the engine's writable folder (which a
    // relative name would be resolved under).
    std::error_code ec;
    const std::filesystem::path out = std::filesystem::absolute(outFolder, ec);
    if (ec) {
        log << "masterdata: cannot use " << outFolder << ": " << ec.message() << "\n";
        return false;
    }
    std::filesystem::create_directories(out / "prd", ec);
    // create_directories reports an existing folder without an error, so the outcome is judged by
    // ec and by what is really at the path.
    if (ec || !std::filesystem::is_directory(out / "prd")) {
        log << "masterdata: cannot create " << (out / "prd").string() << ": "
            << (ec ? ec.message() : std::string("not a directory")) << "\n";
        return false;
    }
    // The loop steps through the type constants as consecutive integers, so a new document type
    // must fall between these two ends. A failure returns at once and leaves the documents written
    // by earlier passes in place.
    for (int type = DatabaseSchema::kMasterVersion; type <= DatabaseSchema::kMasterSproutEvent; ++type) {
        std::string text = Document::build(source, type, options.versions).dump();
        auto archive = Document::pack(text, Document::entryName(type), options.scrambleKey);
        const std::string path = (out / Document::documentPath(type)).string();
        if (!archive || !engine::FileUtils::getInstance()->writeDataAtomically(path, *archive)) {
            log << "masterdata: cannot write " << path << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace masterdata
