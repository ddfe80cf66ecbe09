// simulate: what a change of master data does to a player's days. Plays the game's rules for the player models over
// simulated days and writes CSV series, plots and summary.md.
//
//   simulate [options] CATALOGUE OUT_DIR
//   simulate --compare CATALOGUE_A CATALOGUE_B OUT_DIR [same options]
//
// The options (see usage below and README) choose the days, the seeds and the player models, and change how the
// models play.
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
#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage(const char* why) {
    if (why) std::fprintf(stderr, "simulate: %s\n", why);
    std::fputs(
        "usage: simulate [options] CATALOGUE OUT_DIR\n"
        "       simulate --compare CATALOGUE_A CATALOGUE_B OUT_DIR [options]\n"
        "  --days N              simulated days (1 to 365, default 30)\n"
        "  --seed N              the random seed of the first run (default 1)\n"
        "  --seeds N             runs N seeds (seed, seed + 1, ...; 1 to 100) and reports their 10th, 50th and\n"
        "                        90th percentiles\n"
        "  --start EPOCH         the clock at the start of day 0 (default 2027-01-04 00:00 local time)\n"
        "  --models LIST         the player models to run (default all: idle, active, video); the options below\n"
        "                        change every model named\n"
        "  --rhythm SECONDS      seconds from one pull to the next (0 to 60; 0 pulls every ripe sprout at once)\n"
        "  --sessions N          sessions a day (1 to 48), spread from 7:00 to 23:00\n"
        "  --session-minutes M   minutes of each session (0.1 to 1440)\n"
        "  --night               spread the sessions over the whole day and night instead\n"
        "  --spend, --no-spend   buy grades and research after each session, or never\n"
        "  --videos N|all        rewarded videos watched a day when out of sprays (0 to 100, or all the day allows)\n"
        "  --shares N            screenshots shared a day (0 to 48; the first earns the daily share fever)\n"
        "  --device STATE@FROM-TO  the phone is in STATE from hour FROM to TO (local time, may cross midnight);\n"
        "                        STATE: reversed, shaken, battery-low, battery-full, dark, offline, volume-max;\n"
        "                        may be given several times. Without it the device is ordinary.\n"
        "  --alert-grade-days D  alert when a grade takes longer than D days (default 7)\n"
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

bool parseReal(const std::string& text, double low, double high, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(v >= low && v <= high)) return false;
    out = v;
    return true;
}

// The runs' data folders (each run's save is written as the game writes it, a few hundred times a simulated month):
// in memory under /dev/shm where the machine has it, so the saves cost no disk, else in OUT_DIR/.work. Removed with
// everything in it when simulate ends.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& outDir) {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) {
            std::string pattern = "/dev/shm/simulate-XXXXXX";
            if (mkdtemp(pattern.data())) path = pattern;
        }
        if (path.empty()) path = (std::filesystem::path(outDir) / ".work").string();
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
};

// What the command line changes in every model it runs.
struct ModelChanges {
    std::optional<double> rhythm;
    std::optional<int> sessions;
    std::optional<double> sessionMinutes;
    bool night = false;
    std::optional<bool> spend;
    std::optional<int> videos;
    std::optional<int> shares;
    std::vector<simulate::PlayerModel::DeviceWindow> device;

    void apply(simulate::PlayerModel& model) const {
        if (rhythm) model.rhythmSeconds = *rhythm;
        if (sessions || sessionMinutes || night) {
            const int count = sessions ? *sessions : static_cast<int>(model.sessions.size());
            const double minutes = sessionMinutes
                                       ? *sessionMinutes
                                       : model.minutesPerDay() / std::max<std::size_t>(1, model.sessions.size());
            model.spreadSessions(count, minutes, night);
        }
        if (spend) model.spendsYen = *spend;
        if (videos) model.videosPerDay = *videos;
        if (shares) model.sharesPerDay = *shares;
        if (!device.empty()) model.device = device;
    }
};

}  // namespace

int main(int argc, char** argv) {
    simulate::Options options;
    std::vector<std::string> positional;
    std::vector<simulate::PlayerModel> models;
    ModelChanges changes;
    bool compare = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "simulate: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        long long n = 0;
        double x = 0.0;
        if (a == "--help" || a == "-h") return usage(nullptr);
        if (a == "--compare") {
            compare = true;
        } else if (a == "--days") {
            if (!parseWhole(value("--days"), 1, 365, n)) return usage("--days needs a whole number from 1 to 365");
            options.days = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!parseWhole(value("--seed"), 0, 0x7fffffffffffffffLL - 100, n))
                return usage("--seed needs a non-negative number");
            options.seed = static_cast<uint64_t>(n);
        } else if (a == "--seeds") {
            if (!parseWhole(value("--seeds"), 1, 100, n)) return usage("--seeds needs a whole number from 1 to 100");
            options.seeds = static_cast<int>(n);
        } else if (a == "--start") {
            if (!parseWhole(value("--start"), 1, 253402300799LL, n))
                return usage("--start needs seconds since the epoch");
            options.startEpoch = static_cast<double>(n);
        } else if (a == "--models") {
            std::stringstream list(value("--models"));
            for (std::string name; std::getline(list, name, ',');) {
                const simulate::PlayerModel* model = simulate::PlayerModel::find(name);
                if (!model) return usage(("no player model '" + name + "' (idle, active, video)").c_str());
                models.push_back(*model);
            }
        } else if (a == "--rhythm") {
            if (!parseReal(value("--rhythm"), 0.0, 60.0, x)) return usage("--rhythm needs seconds from 0 to 60");
            changes.rhythm = x;
        } else if (a == "--sessions") {
            if (!parseWhole(value("--sessions"), 1, 48, n))
                return usage("--sessions needs a whole number from 1 to 48");
            changes.sessions = static_cast<int>(n);
        } else if (a == "--session-minutes") {
            if (!parseReal(value("--session-minutes"), 0.1, 1440.0, x))
                return usage("--session-minutes needs minutes from 0.1 to 1440");
            changes.sessionMinutes = x;
        } else if (a == "--night") {
            changes.night = true;
        } else if (a == "--spend" || a == "--no-spend") {
            changes.spend = a == "--spend";
        } else if (a == "--videos") {
            const std::string v = value("--videos");
            if (v == "all") {
                changes.videos = -1;
            } else {
                if (!parseWhole(v, 0, 100, n)) return usage("--videos needs a whole number from 0 to 100, or all");
                changes.videos = static_cast<int>(n);
            }
        } else if (a == "--shares") {
            if (!parseWhole(value("--shares"), 0, 48, n)) return usage("--shares needs a whole number from 0 to 48");
            changes.shares = static_cast<int>(n);
        } else if (a == "--device") {
            simulate::PlayerModel::DeviceWindow window;
            std::string why;
            if (!simulate::PlayerModel::parseDeviceWindow(value("--device"), window, why)) return usage(why.c_str());
            changes.device.push_back(window);
        } else if (a == "--alert-grade-days") {
            if (!parseWhole(value("--alert-grade-days"), 1, 365, n))
                return usage("--alert-grade-days needs a whole number from 1 to 365");
            options.alertGradeDays = static_cast<int>(n);
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != (compare ? 3u : 2u)) return usage("expected the catalogue(s) and the output folder");
    if (models.empty()) models = simulate::PlayerModel::all();
    for (auto& model : models) changes.apply(model);
    if (options.startEpoch <= 0.0) options.startEpoch = simulate::defaultStartEpoch();

    engine::Log::setStderrEnabled(false);
    const std::string outDir = positional.back();
    const ScratchFolder scratch(outDir);
    std::vector<simulate::RunSet> sets;
    for (std::size_t c = 0; c + 1 < positional.size(); ++c) {
        simulate::Catalogue catalogue;
        std::string error;
        const std::string work = (std::filesystem::path(scratch.path) / std::to_string(c)).string();
        if (!catalogue.prepare(positional[c], work, error)) {
            std::fprintf(stderr, "simulate: %s\n", error.c_str());
            return 1;
        }
        simulate::RunSet set;
        set.catalogue = catalogue.getName();
        set.tables = catalogue.getTables();
        if (compare && c == 1 && set.catalogue == sets.front().catalogue) set.catalogue += "-b";
        for (const simulate::PlayerModel& model : models) {
            std::vector<simulate::Result> seeds;
            for (int k = 0; k < options.seeds; ++k) {
                simulate::Options run = options;
                run.seed = options.seed + static_cast<uint64_t>(k);
                run.workDir = work;
                simulate::Result result;
                if (!simulate::runSimulation(catalogue, model, run, result, error)) {
                    std::fprintf(stderr, "simulate: %s\n", error.c_str());
                    return 1;
                }
                std::printf(
                    "simulate: %s on %s, seed %llu: %d days, %ld pulls, %llu yen, %d fevers, grade %d, "
                    "book %d %% (%.2f s)\n",
                    model.name.c_str(), set.catalogue.c_str(), static_cast<unsigned long long>(run.seed), options.days,
                    result.totalPulls, static_cast<unsigned long long>(result.totalEarned), result.totalFevers(),
                    result.daily.empty() ? 0 : result.daily.back().grade,
                    result.daily.empty() ? 0 : result.daily.back().completion, result.wallSeconds);
                seeds.push_back(std::move(result));
            }
            set.results.push_back(seeds.front());
            if (options.seeds > 1) set.seeds.push_back(std::move(seeds));
        }
        sets.push_back(std::move(set));
    }
    std::string error;
    if (!simulate::writeReport(sets, options, outDir, error)) {
        std::fprintf(stderr, "simulate: %s\n", error.c_str());
        return 1;
    }
    std::printf("simulate: report in %s/summary.md\n", outDir.c_str());
    return 0;
}
