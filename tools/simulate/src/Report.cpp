/*
 * Turns simulation results into CSV files, gnuplot pictures and a Markdown summary. collect()
 * first flattens the run sets into one list of named series, and the CSV builders turn that list
 * into text with one column per series, or one row per series and kind for the kinds not found.
 * writeReport() writes the CSVs before plotting, because gnuplot reads them from disk, and writes
 * the summary last, because its text depends on whether the plots succeeded. Kind names come from
 * the GameManager singleton, so a game's master data must still be loaded.
 */
#include "Report.h"

#include "Manager/GameManager.h"
#include "PlayerModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace simulate {
namespace fs = std::filesystem;

namespace {

// A series' column name: the model, and the catalogue when two are compared.
std::string column(const RunSet& set, const Result& r, bool compare) {
    // With two catalogues the same model occurs twice, and the suffix keeps the headers apart, as
    // in "active@master".
    return compare ? r.model + "@" + set.catalogue : r.model;
}

// An id that the loaded base map lacks gives "?" instead of failing.
std::string kindName(int sproutId) {
    const auto& bases = GameManager::getInstance()->getBaseMap();
    const auto it = bases.find(sproutId);
    return it == bases.end() ? std::string("?") : it->second.name;
}

// CSV fields never hold a comma or quote of their own except names and reasons, which are quoted.
std::string quoted(const std::string& text) {
    // A quote inside the text is doubled, as CSV readers expect: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

bool writeFile(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the check, because buffered data may reach the disk only here and a full disk
    // would otherwise go unnoticed.
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// The two vectors run in parallel: columns[i] names results[i]. The results are pointers into the
// caller's run sets, which must outlive the series and keep their vectors unchanged.
struct Series {
    std::vector<std::string> columns;
    std::vector<const Result*> results;
};

// The order is catalogue by catalogue, and within each the order of its results; every table and
// plot follows it.
Series collect(const std::vector<RunSet>& sets) {
    Series s;
    const bool compare = sets.size() > 1;
    for (const RunSet& set : sets)
        for (const Result& r : set.results) {
            s.columns.push_back(column(set, r, compare));
            s.results.push_back(&r);
        }
    return s;
}

std::string yenPerHourCsv(const Series& s) {
    std::ostringstream out;
    out << "hour";
    for (const auto& c : s.columns) out << "," << c;
    out << "\n";
    std::size_t hours = 0;
    // The longest series sets the number of rows. A shorter one is filled up with 0, so each row
    // has the same number of columns.
    for (const Result* r : s.results) hours = std::max(hours, r->yenPerHour.size());
    for (std::size_t h = 0; h < hours; ++h) {
        out << h;
        for (const Result* r : s.results) out << "," << (h < r->yenPerHour.size() ? r->yenPerHour[h] : 0);
        out << "\n";
    }
    return out.str();
}

// One daily field of every series, a column each.
template <class Field>
std::string dailyCsv(const Series& s, const char* name, Field field) {
    std::ostringstream out;
    out << "day";
    for (const auto& c : s.columns) out << "," << c;
    out << "\n";
    // As with the hours, the longest series decides the row count, but here a missing day leaves
    // an empty cell, which can't be mistaken for a measured 0.
    std::size_t days = 0;
    for (const Result* r : s.results) days = std::max(days, r->daily.size());
    for (std::size_t d = 0; d < days; ++d) {
        // Days count from 0 in the results and from 1 in the report.
        out << d + 1;
        for (const Result* r : s.results) {
            out << ",";
            if (d < r->daily.size()) out << field(r->daily[d]);
        }
        out << "\n";
    }
    (void)name;
    return out.str();
}

// Has a row for every kind in the base map, found or not. An empty cell means that the series did
// not pull the kind; a stored day 0 is written as 1.
std::string firstFoundCsv(const Series& s) {
    std::ostringstream out;
    out << "sproutId,name";
    for (const auto& c : s.columns) out << "," << c;
    out << "\n";
    for (const auto& [sproutId, base] : GameManager::getInstance()->getBaseMap()) {
        out << sproutId << "," << quoted(base.name);
        for (const Result* r : s.results) {
            out << ",";
            const auto it = r->firstFoundDay.find(sproutId);
            if (it != r->firstFoundDay.end()) out << it->second + 1;
        }
        out << "\n";
    }
    return out.str();
}

std::string pullShareCsv(const Series& s) {
    std::ostringstream out;
    out << "sproutId,name";
    for (const auto& c : s.columns) out << "," << c;
    // Fixed notation with four decimals keeps small shares readable and out of exponent form.
    out << "\n" << std::fixed << std::setprecision(4);
    for (const auto& [sproutId, base] : GameManager::getInstance()->getBaseMap()) {
        out << sproutId << "," << quoted(base.name);
        for (const Result* r : s.results) {
            const auto it = r->pullsByKind.find(sproutId);
            // A run without pulls gives 0 instead of a division by zero. 3 pulls out of 200 are
            // written as 1.5000.
            const double share = r->totalPulls > 0 && it != r->pullsByKind.end()
                                     ? 100.0 * static_cast<double>(it->second) / static_cast<double>(r->totalPulls)
                                     : 0.0;
            out << "," << share;
        }
        out << "\n";
    }
    return out.str();
}

// Long format, unlike the other tables: one row per series and kind, since each series has its own
// list and its own reasons.
std::string neverFoundCsv(const Series& s) {
    std::ostringstream out;
    out << "series,sproutId,name,blocked by\n";
    for (std::size_t i = 0; i < s.results.size(); ++i)
        for (const auto& [sproutId, why] : s.results[i]->neverFound)
            out << s.columns[i] << "," << sproutId << "," << quoted(kindName(sproutId)) << "," << quoted(why) << "\n";
    return out.str();
}

// gnuplot reading a CSV: one line per column after the first; false when gnuplot is missing or fails.
bool plot(const fs::path& dir, const std::string& csv, const std::string& png, const std::string& title,
          const std::string& xLabel, const std::string& yLabel, std::size_t columns, const std::string& extra = "") {
    // The path is fixed at build time. CMake's find_program leaves a value with NOTFOUND in it
    // when the search fails, and the file may also be absent on the machine that runs this.
    const std::string gnuplot = SPROUT_GNUPLOT;
    if (gnuplot.empty() || gnuplot.find("NOTFOUND") != std::string::npos || !fs::exists(gnuplot)) return false;
    std::ostringstream script;
    // The texts stand in single quotes in the script, so they must not contain one. `extra` is
    // placed right before the plot command and has to end with a newline. Column 1 is the x axis,
    // so three series are drawn from columns 2 to 4, named by the CSV's header row.
    script << "set terminal pngcairo size 1000,560 font 'Noto Sans CJK JP,11'\n"
           << "set output '" << png << "'\n"
           << "set datafile separator ','\n"
           << "set key autotitle columnhead outside right\n"
           << "set title '" << title << "'\nset xlabel '" << xLabel << "'\nset ylabel '" << yLabel << "'\n"
           << "set grid\n"
           << extra << "plot for [i=2:" << columns + 1 << "] '" << csv << "' using 1:i with lines linewidth 2\n";
    const fs::path scriptPath = dir / (png + ".gp");
    std::string error;
    if (!writeFile(scriptPath, script.str(), error)) return false;
    // posix_spawn takes an array of mutable char pointers that ends in null. The pointers refer to
    // the strings in `argv`, which must not change or go away before the spawn.
    std::vector<std::string> argv = {gnuplot, scriptPath.filename().string()};
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes into the output folder, since the script, the CSV and the PNG are all
    // given to it by bare file name. This process keeps its own working directory.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, gnuplot.c_str(), &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // Waiting makes sure that the picture is complete and that gnuplot no longer needs the script
    // removed below.
    waitpid(pid, &status, 0);
    fs::remove(scriptPath);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(dir / png);
}

// A negative day means that the mark was not reached; day 0 reads "day 1".
std::string dayText(int day) { return day < 0 ? "never" : "day " + std::to_string(day + 1); }

std::string summary(const std::vector<RunSet>& sets, const Series& s, const Options& options, bool plotted) {
    std::ostringstream out;
    out << "# Balance simulation\n\n";
    out << "Catalogue" << (sets.size() > 1 ? "s" : "") << ":";
    for (const RunSet& set : sets) out << " `" << set.catalogue << "`";
    // Fixed notation stays on for the rest of the stream, and so does each precision until the
    // next one is set, so the fractional values further down set their own.
    out << "; " << options.days << " simulated days from " << std::fixed << std::setprecision(0) << options.startEpoch
        << " (local midnight), seed " << options.seed << ". Every model has finished the tutorial, pulls each ripe "
        << "sprout as soon as it sees it and spends its yen in the laboratory whenever it can (the next grade "
           "first, then research, cheapest first); the device stays in its ordinary state (never turned over, "
           "shaken, dark or offline).\n\n";
    out << "| model | plays |\n|---|---|\n";
    std::set<std::string> described;
    // In a comparison each model occurs once per catalogue; insert() reports whether the name is
    // new, so its description is printed once.
    for (const Result* r : s.results)
        if (described.insert(r->model).second)
            if (const PlayerModel* m = PlayerModel::find(r->model))
                out << "| " << m->name << " | " << m->description << " |\n";
    out << "\n## At a glance\n\n";
    out << "| series | yen earned | yen per played hour | pulls | grade | researched | book 50 % | book 80 % | "
           "book 100 % | fevers per day | videos | medals | kinds never found |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < s.results.size(); ++i) {
        const Result& r = *s.results[i];
        const PlayerModel* m = PlayerModel::find(r.model);
        // The time the game was open, not the simulated time: the active model's 90 minutes a day
        // over 30 days make 45 hours. A model name that find() does not know gives 0, and the rate
        // below is then printed as 0.
        const double playedHours = m ? m->minutesPerDay() / 60.0 * r.days : 0.0;
        int fevers = 0, videos = 0;
        for (const auto& d : r.daily) {
            fevers += d.fevers;
            videos += d.videos;
        }
        // Grade and research count are end-of-run values, so the last day supplies them. A run
        // without days uses a default Day, which the reference keeps alive.
        const auto& last = r.daily.empty() ? Result::Day{} : r.daily.back();
        out << "| " << s.columns[i] << " | " << r.totalEarned << " | " << std::setprecision(0)
            << (playedHours > 0 ? static_cast<double>(r.totalEarned) / playedHours : 0.0) << " | " << r.totalPulls
            << " | " << last.grade << " | " << last.researched << " | " << dayText(r.completionDay[0]) << " | "
            << dayText(r.completionDay[1]) << " | " << dayText(r.completionDay[2]) << " | " << std::setprecision(1)
            << (r.days > 0 ? static_cast<double>(fevers) / r.days : 0.0) << " | " << videos << " | " << r.medals
            << " | " << r.neverFound.size() << " |\n";
    }
    out << "\n";
    if (plotted) {
        out << "## Plots\n\n"
            << "![yen earned per hour](yen_per_hour.png)\n\n![laboratory grade](grade.png)\n\n"
            << "![mean research rank](rank.png)\n\n![book completion](completion.png)\n\n![fevers per "
               "day](fevers.png)\n\n";
    } else {
        out << "gnuplot was not found, so this report has no plots; the CSV files hold every series.\n\n";
    }
    out << "## Kinds never found\n\n";
    // Each series gets its own section, even when its list is empty, so that a complete book is
    // stated and not left to be inferred.
    for (std::size_t i = 0; i < s.results.size(); ++i) {
        out << "### " << s.columns[i] << "\n\n";
        if (s.results[i]->neverFound.empty()) {
            out << "Every kind of the book was found.\n\n";
            continue;
        }
        out << "| kind | name | blocked by |\n|---|---|---|\n";
        for (const auto& [sproutId, why] : s.results[i]->neverFound)
            out << "| " << sproutId << " | " << kindName(sproutId) << " | " << why << " |\n";
        out << "\n";
    }
    out << "## Files\n\n"
        << "`yen_per_hour.csv` (yen earned in each simulated hour), `grade.csv`, `rank.csv`, `completion.csv`, "
           "`fevers.csv`, `pulls.csv`, `yen.csv` (per day), `first_found.csv` (the day of each kind's first pull), "
           "`pull_share.csv` (percent of all pulls, per kind), `never_found.csv`.\n\n";
    out << "Wall time:";
    for (std::size_t i = 0; i < s.results.size(); ++i)
        out << " " << s.columns[i] << " " << std::setprecision(2) << s.results[i]->wallSeconds << " s"
            << (i + 1 < s.results.size() ? "," : ".");
    out << "\n";
    return out.str();
}

}  // namespace

// Returns false at the first file that can't be written, leaving those already written in place. A
// failed plot is not an error; it only changes the summary.
bool writeReport(const std::vector<RunSet>& sets, const Options& options, const std::string& outDir,
                 std::string& error) {
    const fs::path dir(outDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const Series s = collect(sets);
    // All the texts are built before the first file is opened. The lambdas pick the field of a day
    // that becomes the table's value.
    const std::pair<const char*, std::string> files[] = {
        {"yen_per_hour.csv", yenPerHourCsv(s)},
        {"grade.csv", dailyCsv(s, "grade", [](const Result::Day& d) { return d.grade; })},
        {"rank.csv", dailyCsv(s, "rank", [](const Result::Day& d) { return d.meanRank; })},
        {"completion.csv", dailyCsv(s, "completion", [](const Result::Day& d) { return d.completion; })},
        {"fevers.csv", dailyCsv(s, "fevers", [](const Result::Day& d) { return d.fevers; })},
        {"pulls.csv", dailyCsv(s, "pulls", [](const Result::Day& d) { return d.pulls; })},
        {"yen.csv", dailyCsv(s, "yen", [](const Result::Day& d) { return d.yen; })},
        {"first_found.csv", firstFoundCsv(s)},
        {"pull_share.csv", pullShareCsv(s)},
        {"never_found.csv", neverFoundCsv(s)},
    };
    for (const auto& [name, text] : files)
        if (!writeFile(dir / name, text, error)) return false;
    const std::size_t n = s.columns.size();
    bool plotted = plot(dir, "yen_per_hour.csv", "yen_per_hour.png", "Yen earned per hour", "simulated hour", "yen", n);
    // plot() stands before `&& plotted`, so the remaining pictures are still drawn after one has
    // failed. The summary embeds them only if all succeeded.
    plotted = plot(dir, "grade.csv", "grade.png", "Laboratory grade", "day", "grade", n) && plotted;
    plotted = plot(dir, "rank.csv", "rank.png", "Mean research rank of the kinds found", "day", "rank", n) && plotted;
    // The axis is fixed to the full percentage range, so that book progress looks the same from
    // one report to the next.
    plotted = plot(dir, "completion.csv", "completion.png", "Book completion", "day", "percent", n,
                   "set yrange [0:100]\n") &&
              plotted;
    plotted = plot(dir, "fevers.csv", "fevers.png", "Fevers per day", "day", "fevers", n) && plotted;
    return writeFile(dir / "summary.md", summary(sets, s, options, plotted), error);
}

}  // namespace simulate
