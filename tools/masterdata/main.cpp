// masterdata: the master-data tool of operators and of the build.
//   masterdata lint SRC_DIR [--assets DIR]
//   masterdata publish SRC_DIR OUT_DIR [--version-game N] [--version-sprout N] [--version-sprout-event N]
//                      [--every-time-update] [--bump] [--assets DIR]
//   masterdata export PUBLISHED_DIR OUT_DIR
//   masterdata diff A B
//   masterdata unpack FILE.zip
// Exit status 0 on success, 1 on faults or errors, 2 on a usage error.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "AppAssets.h"
#include "Catalogue.h"
#include "Exporter.h"
#include "Linter.h"
#include "Publisher.h"
#include "SproutSettings.h"
#include "TableDiff.h"

namespace {

// Command line front end for publishing, checking and unpacking master data. main picks the
// command and passes the remaining arguments to one run function, which checks them, calls the
// masterdata library and returns the exit status. Publishing and unpacking share this build-time
// key, so a document reads back only with a tool built with the same key. Results go to standard
// output, usage and error messages to standard error.
constexpr uint8_t kScrambleKey = SPROUT_SCRAMBLE_KEY;

void printUsage(std::ostream& out) {
    out << "usage:\n"
           "  masterdata lint SRC_DIR [--assets DIR]\n"
           "      checks the sources, and every picture, sound and animation they name against the game's assets,\n"
           "      and prints every fault as FILE:LINE:COLUMN: FAMILY: MESSAGE\n"
           "  masterdata publish SRC_DIR OUT_DIR [--version-game N] [--version-sprout N]\n"
           "                     [--version-sprout-event N] [--every-time-update] [--bump] [--assets DIR]\n"
           "      writes OUT_DIR/prd/{version,game,sprout,sproutEvent}-ver3.json.encrypted.zip, lists the rows that\n"
           "      changed from what OUT_DIR held, and refuses a version lower than the held one or changed content\n"
           "      under an unchanged version; --bump raises the versions of the changed documents instead\n"
           "  masterdata export PUBLISHED_DIR OUT_DIR\n"
           "      writes the sources of a published folder into OUT_DIR (publishing them gives the same documents)\n"
           "  masterdata diff A B\n"
           "      lists the rows that differ per table between two catalogues (source or published folders)\n"
           "  masterdata unpack FILE.zip\n"
           "      prints a published document as readable JSON\n"
           "  --assets DIR: the game's assets, the source tree's assets/ (the default) or an installed game's\n"
           "      Resources/ folder\n";
}

int usage(const std::string& problem) {
    std::cerr << "masterdata: " << problem << "\n";
    printUsage(std::cerr);
    return 2;
}

bool parseVersion(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(text);
    return true;
}

// The app's assets to check against: --assets, else the default; false with a message when there are none.
bool openAssets(const std::string& named, std::optional<masterdata::AppAssets>& assets) {
    const std::string folder = named.empty() ? masterdata::AppAssets::defaultFolder() : named;
    if (folder.empty()) {
        std::cerr << "masterdata: cannot find the game's assets; name them with --assets DIR (the source tree's "
                     "assets/ or an installed game's Resources/)\n";
        return false;
    }
    std::string error;
    assets = masterdata::AppAssets::open(folder, error);
    if (!assets) std::cerr << "masterdata: " << error << "\n";
    return assets.has_value();
}

int runPublish(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage("publish needs SRC_DIR and OUT_DIR");
    masterdata::Publisher::Options options;
    options.scrambleKey = kScrambleKey;
    options.changes = &std::cout;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--every-time-update") {
            options.versions.everyTimeUpdate = true;
            continue;
        }
        if (a == "--bump") {
            options.bump = true;
            continue;
        }
        if (a == "--assets") {
            if (i + 1 >= args.size()) return usage("--assets needs a folder");
            options.assetsFolder = args[++i];
            continue;
        }
        std::optional<long long>* target = a == "--version-game"           ? &options.versions.game
                                           : a == "--version-sprout"       ? &options.versions.sprout
                                           : a == "--version-sprout-event" ? &options.versions.sproutEvent
                                                                           : nullptr;
        if (target == nullptr) return usage("unknown option " + a);
        long long value = 0;
        if (i + 1 >= args.size() || !parseVersion(args[i + 1], value))
            return usage(a + " needs a version number (0 or more)");
        *target = value;
        ++i;
    }
    if (!masterdata::Publisher::publish(args[0], args[1], options, std::cerr)) return 1;
    std::cout << "masterdata: published " << args[0] << " to " << args[1] << "/prd\n";
    return 0;
}

int runLint(const std::vector<std::string>& args) {
    std::string assetsFolder;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--assets") {
            if (i + 1 >= args.size()) return usage("--assets needs a folder");
            assetsFolder = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return usage("unknown option " + args[i]);
        } else {
            folders.push_back(args[i]);
        }
    }
    if (folders.size() != 1) return usage("lint needs SRC_DIR");
    std::optional<masterdata::AppAssets> assets;
    if (!openAssets(assetsFolder, assets)) return 1;
    auto faults = masterdata::Linter::lint(masterdata::MasterSource::readFolder(folders[0]), &*assets);
    for (const auto& f : faults) std::cout << f.toString() << "\n";
    if (faults.empty()) {
        std::cout << "masterdata: " << folders[0] << " lints clean against the assets in " << assets->getFolder()
                  << "\n";
        return 0;
    }
    std::cerr << "masterdata: " << faults.size() << " fault(s)\n";
    return 1;
}

int runExport(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage("export needs PUBLISHED_DIR and OUT_DIR");
    if (!masterdata::Exporter::exportFolder(args[0], args[1], kScrambleKey, std::cerr)) return 1;
    std::cout << "masterdata: exported " << args[0] << " to " << args[1] << "\n";
    return 0;
}

int runDiff(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage("diff needs two catalogues, A and B");
    std::string error;
    auto before = masterdata::Catalogue::read(args[0], kScrambleKey, error);
    auto after = before ? masterdata::Catalogue::read(args[1], kScrambleKey, error) : std::nullopt;
    if (!before || !after) {
        std::cerr << "masterdata: " << error << "\n";
        return 1;
    }
    masterdata::TableDiff::print(masterdata::TableDiff::compare(*before, *after), std::cout);
    return 0;
}

int runUnpack(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("unpack needs FILE.zip");
    std::ifstream file(args[0], std::ios::binary);
    if (!file) {
        std::cerr << "masterdata: cannot read " << args[0] << "\n";
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    auto text = masterdata::Document::unpack(bytes, kScrambleKey, &error);
    if (!text) {
        std::cerr << "masterdata: " << args[0] << ": " << error << "\n";
        return 1;
    }
    // The false turns parse exceptions off, so bad text comes back as a discarded value. The
    // ordered type keeps the keys in published order.
    auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
    // Unpacking cannot notice a wrong key by itself; it normally shows only here, as text that
    // does not parse.
    if (json.is_discarded()) {
        std::cerr << "masterdata: " << args[0] << ": the entry is not JSON (another scramble key?)\n";
        return 1;
    }
    std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command given");
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "publish") return runPublish(args);
    if (command == "lint") return runLint(args);
    if (command == "export") return runExport(args);
    if (command == "diff") return runDiff(args);
    if (command == "unpack") return runUnpack(args);
    if (command == "--help" || command == "-h" || command == "help") {
        printUsage(std::cout);
        return 0;
    }
    return usage("unknown command " + command);
}
