// masterdata: the master-data tool of operators and of the build.
//   masterdata publish SRC_DIR OUT_DIR [--version-game N] [--version-sprout N] [--version-sprout-event N]
//                      [--every-time-update]
//   masterdata lint SRC_DIR
//   masterdata unpack FILE.zip
// Exit status 0 on success, 1 on faults or errors, 2 on a usage error.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Linter.h"
#include "Publisher.h"
#include "SproutSettings.h"

namespace {

// Command line front end for publishing, checking and unpacking master data. main picks the
// command and passes the remaining arguments to one run function, which checks them, calls the
// masterdata library and returns the exit status. Publishing and unpacking share this build-time
// key, so a document reads back only with a tool built with the same key. Results go to standard
// output, usage and error messages to standard error.
constexpr uint8_t kScrambleKey = SPROUT_SCRAMBLE_KEY;

// Returns the usage status itself, so a caller can report a problem and leave with one return
// statement. Without a problem text only the usage is printed.
int usage(const std::string& problem = "") {
    if (!problem.empty()) std::cerr << "masterdata: " << problem << "\n";
    std::cerr << "usage:\n"
                 "  masterdata publish SRC_DIR OUT_DIR [--version-game N] [--version-sprout N]\n"
                 "                     [--version-sprout-event N] [--every-time-update]\n"
                 "      writes OUT_DIR/prd/{version,game,sprout,sproutEvent}-ver3.json.encrypted.zip\n"
                 "  masterdata lint SRC_DIR\n"
                 "      checks the sources and prints every fault as FILE:LINE:COLUMN: FAMILY: MESSAGE\n"
                 "  masterdata unpack FILE.zip\n"
                 "      prints a published document as readable JSON\n";
    return 2;
}

bool parseVersion(const std::string& text, long long& out) {
    // Nine digits at most keep the value within 999999999, so stoll cannot overflow or throw.
    // Signs and spaces are refused: "-1" fails, while "007" gives 7. On failure out is left
    // untouched.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(text);
    return true;
}

int runPublish(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage("publish needs SRC_DIR and OUT_DIR");
    masterdata::Publisher::Options options;
    options.scrambleKey = kScrambleKey;
    // The two folders must come first, as options are read only from the third argument on. If an
    // option is repeated, the last value wins.
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--every-time-update") {
            options.versions.everyTimeUpdate = true;
            continue;
        }
        std::optional<long long>* target = a == "--version-game"           ? &options.versions.game
                                           : a == "--version-sprout"       ? &options.versions.sprout
                                           : a == "--version-sprout-event" ? &options.versions.sproutEvent
                                                                           : nullptr;
        if (target == nullptr) return usage("unknown option " + a);
        long long value = 0;
        // The bounds test stands first so that an option at the very end does not read past the
        // arguments.
        if (i + 1 >= args.size() || !parseVersion(args[i + 1], value))
            return usage(a + " needs a version number (0 or more)");
        *target = value;
        // Steps over the value just used; otherwise the 12 of "--version-game 12" would be taken
        // for an unknown option.
        ++i;
    }
    if (!masterdata::Publisher::publish(args[0], args[1], options, std::cerr)) return 1;
    std::cout << "masterdata: published " << args[0] << " to " << args[1] << "/prd\n";
    return 0;
}

int runLint(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("lint needs SRC_DIR");
    auto faults = masterdata::Linter::lint(masterdata::MasterSource::readFolder(args[0]));
    // Faults go to standard output and their count to standard error, so a redirected list holds
    // only fault lines.
    for (const auto& f : faults) std::cout << f.toString() << "\n";
    if (faults.empty()) {
        std::cout << "masterdata: " << args[0] << " lints clean\n";
        return 0;
    }
    std::cerr << "masterdata: " << faults.size() << " fault(s)\n";
    return 1;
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
    if (argc < 2) return usage();
    std::string command = argv[1];
    // With argc at 2 both pointers are equal and the list is empty; the check above rules out a
    // smaller argc.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "publish") return runPublish(args);
    if (command == "lint") return runLint(args);
    if (command == "unpack") return runUnpack(args);
    if (command == "--help" || command == "-h" || command == "help") {
        // The returned 2 is dropped on purpose, since asking for help is not a usage error.
        usage();
        return 0;
    }
    return usage("unknown command " + command);
}
