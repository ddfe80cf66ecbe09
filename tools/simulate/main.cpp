// simulate: what a change of master data does to a player's days. Plays the game's rules for the player models over
// simulated days and writes CSV series, plots and summary.md.
//
//   simulate [--days N] [--seed N] [--start EPOCH] [--models idle,active,video] CATALOGUE OUT_DIR
//   simulate --compare CATALOGUE_A CATALOGUE_B OUT_DIR [same options]
//
// A catalogue is a master-data source folder (data/master) or a published folder (what `masterdata publish`
// writes). The same seed drives every run, so two catalogues are compared on the same luck.
#include "Catalogue.h"
#include "PlayerModel.h"
#include "Report.h"
#include "Simulation.h"

#include "engine/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Prints the help and returns the exit code for main: a null reason means help was asked for,
// giving stdout and 0; otherwise the reason and the help go to stderr with 2.
int usage(const char* why) {
    if (why) std::fprintf(stderr, "simulate: %s\n", why);
    std::fputs(
        "usage: simulate [--days N] [--seed N] [--start EPOCH] [--models idle,active,video] CATALOGUE OUT_DIR\n"
        "       simulate --compare CATALOGUE_A CATALOGUE_B OUT_DIR [options]\n"
        "  --days N        simulated days (1 to 365, default 30)\n"
        "  --seed N        the random seed of every run (default 1)\n"
        "  --start EPOCH   the clock at the start of day 0 (default 2027-01-04 00:00 local time)\n"
        "  --models LIST   the player models to run (default all: idle, active, video)\n"
        "The simulation plays in the machine's time zone unless TZ says otherwise.\n",
        why ? stderr : stdout);
    return why ? 2 : 0;
}

// Accepts text only when strtoll consumes all of it and the value lies in [low, high]. With 1 to
// 365, "30" gives 30, while "30x" stops at the x and "400" exceeds the range, so both fail. On
// failure out keeps its old value.
bool parseWhole(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // reject good input.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

// Parses the arguments, simulates each catalogue with each chosen model, then writes one report
// over all runs. Exit codes are 0 for success or help, 1 when preparing, simulating or reporting
// fails, and 2 for bad usage.
int main(int argc, char** argv) {
    simulate::Options options;
    std::vector<std::string> positional;
    std::vector<const simulate::PlayerModel*> models;
    bool compare = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and advances the loop's own i, so the value is not
        // parsed again as an option or a path. It ends the process when nothing follows.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "simulate: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        long long n = 0;
        if (a == "--help" || a == "-h") return usage(nullptr);
        if (a == "--compare") {
            compare = true;
        } else if (a == "--days") {
            if (!parseWhole(value("--days"), 1, 365, n)) return usage("--days needs a whole number from 1 to 365");
            options.days = static_cast<int>(n);
        } else if (a == "--seed") {
            // The upper bound is the largest signed 64-bit value, so the cast to uint64_t below
            // loses nothing.
            if (!parseWhole(value("--seed"), 0, 0x7fffffffffffffffLL, n))
                return usage("--seed needs a non-negative number");
            options.seed = static_cast<uint64_t>(n);
        } else if (a == "--start") {
            // The lower bound of 1 keeps zero free to mean that no start was given, which is
            // tested after parsing.
            if (!parseWhole(value("--start"), 1, 253402300799LL, n))
                return usage("--start needs seconds since the epoch");
            options.startEpoch = static_cast<double>(n);
        } else if (a == "--models") {
            std::stringstream list(value("--models"));
            // Names run in the order given, and a repeated --models adds to the list instead of
            // replacing it. An empty list adds nothing, which later selects all models.
            for (std::string name; std::getline(list, name, ',');) {
                const simulate::PlayerModel* model = simulate::PlayerModel::find(name);
                if (!model) return usage(("no player model '" + name + "' (idle, active, video)").c_str());
                models.push_back(model);
            }
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else {
            positional.push_back(a);
        }
    }
    // Options and paths may be mixed, so the count is checked only once all arguments are read:
    // two catalogues and a folder with --compare, otherwise one of each.
    if (positional.size() != (compare ? 3u : 2u)) return usage("expected the catalogue(s) and the output folder");
    // Only addresses are stored, so the models that all() hands out must outlive this loop.
    if (models.empty())
        for (const auto& model : simulate::PlayerModel::all()) models.push_back(&model);
    if (options.startEpoch <= 0.0) options.startEpoch = simulate::defaultStartEpoch();

    // This silences the engine's log on stderr; the tool's own errors go through fprintf and still
    // appear.
    engine::Log::setStderrEnabled(false);
    const std::string outDir = positional.back();
    std::vector<simulate::RunSet> sets;
    // The last path is the output folder, so the loop stops one short of it: three paths give c =
    // 0 and 1.
    for (std::size_t c = 0; c + 1 < positional.size(); ++c) {
        simulate::Catalogue catalogue;
        std::string error;
        // The work folder is named by index, so two catalogues with the same name do not share
        // one.
        const std::string work = (std::filesystem::path(outDir) / ".work" / std::to_string(c)).string();
        if (!catalogue.prepare(positional[c], work, error)) {
            std::fprintf(stderr, "simulate: %s\n", error.c_str());
            return 1;
        }
        simulate::RunSet set;
        set.catalogue = catalogue.getName();
        // Two folders may carry the same name; the suffix keeps their runs apart, as in "master"
        // and "master-b". The first set is already stored when c is 1, so front() is valid.
        if (compare && c == 1 && set.catalogue == sets.front().catalogue) set.catalogue += "-b";
        options.workDir = work;
        for (const simulate::PlayerModel* model : models) {
            simulate::Result result;
            if (!simulate::runSimulation(catalogue, *model, options, result, error)) {
                std::fprintf(stderr, "simulate: %s\n", error.c_str());
                return 1;
            }
            // The summary must be printed before the result is moved into the set below. The empty
            // checks guard back(), which is undefined on an empty series.
            std::printf("simulate: %s on %s: %d days, %ld pulls, %llu yen, grade %d, book %d %% (%.2f s)\n",
                        model->name.c_str(), set.catalogue.c_str(), options.days, result.totalPulls,
                        static_cast<unsigned long long>(result.totalEarned),
                        result.daily.empty() ? 0 : result.daily.back().grade,
                        result.daily.empty() ? 0 : result.daily.back().completion, result.wallSeconds);
            set.results.push_back(std::move(result));
        }
        sets.push_back(std::move(set));
    }
    std::string error;
    if (!simulate::writeReport(sets, options, outDir, error)) {
        std::fprintf(stderr, "simulate: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    // Work folders go only after the report is written; an earlier failure returns before this and
    // leaves them on disk. A failed removal is ignored, since the report is already complete.
    std::filesystem::remove_all(std::filesystem::path(outDir) / ".work", ec);
    std::printf("simulate: report in %s/summary.md\n", outDir.c_str());
    return 0;
}
