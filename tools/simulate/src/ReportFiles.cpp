// The report's files: a CSV per series and the plots gnuplot draws from them.
#include "ReportParts.h"

#include "Manager/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace simulate::report {
namespace fs = std::filesystem;

namespace {

// A series' column name: the model, and the catalogue when two are compared.
std::string column(const RunSet& set, const Result& r, bool compare) {
    return compare ? r.model + "@" + set.catalogue : r.model;
}

// CSV fields never hold a comma or quote of their own except names and reasons, which are quoted.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string yenPerHourCsv(const Series& s) {
    std::ostringstream out;
    out << "hour";
    for (const auto& c : s.columns) out << "," << c;
    out << "\n";
    std::size_t hours = 0;
    for (const Result* r : s.results) hours = std::max(hours, r->yenPerHour.size());
    for (std::size_t h = 0; h < hours; ++h) {
        out << h;
        for (const Result* r : s.results) out << "," << (h < r->yenPerHour.size() ? r->yenPerHour[h] : 0);
        out << "\n";
    }
    return out.str();
}

// One daily field of every series, a column each.
std::string dailyCsv(const Series& s, const std::function<double(const Result::Day&)>& field) {
    std::ostringstream out;
    out << "day";
    for (const auto& c : s.columns) out << "," << c;
    out << "\n";
    std::size_t days = 0;
    for (const Result* r : s.results) days = std::max(days, r->daily.size());
    for (std::size_t d = 0; d < days; ++d) {
        out << d + 1;
        for (const Result* r : s.results) {
            out << ",";
            if (d >= r->daily.size()) continue;
            const double v = field(r->daily[d]);
            if (v == std::floor(v) && std::fabs(v) < 1e18) out << static_cast<long long>(v);
            else out << fixed(v, 3);
        }
        out << "\n";
    }
    return out.str();
}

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
    out << "\n" << std::fixed << std::setprecision(4);
    for (const auto& [sproutId, base] : GameManager::getInstance()->getBaseMap()) {
        out << sproutId << "," << quoted(base.name);
        for (const Result* r : s.results) out << "," << pullShare(*r, sproutId);
        out << "\n";
    }
    return out.str();
}

std::string neverFoundCsv(const Series& s) {
    std::ostringstream out;
    out << "series,sproutId,name,blocked by\n";
    for (std::size_t i = 0; i < s.results.size(); ++i)
        for (const auto& [sproutId, why] : s.results[i]->neverFound)
            out << s.columns[i] << "," << sproutId << "," << quoted(kindName(sproutId)) << "," << quoted(why) << "\n";
    return out.str();
}

std::string gradesCsv(const Series& s) {
    std::ostringstream out;
    out << "series,grade,day,time\n";
    for (std::size_t i = 0; i < s.results.size(); ++i)
        for (const Result::GradeBought& g : s.results[i]->grades)
            out << s.columns[i] << "," << g.grade << "," << g.day + 1 << "," << clockText(g.hourOfDay) << "\n";
    return out.str();
}

std::string eventsCsv(const Series& s) {
    std::ostringstream out;
    out << "series,rankingId,name,score\n";
    for (std::size_t i = 0; i < s.results.size(); ++i)
        for (const auto& [id, score] : s.results[i]->eventScores) {
            const auto& rankings = GameManager::getInstance()->getRankingMap();
            const auto it = rankings.find(id);
            out << s.columns[i] << "," << id << "," << quoted(it == rankings.end() ? "?" : it->second.rankingName)
                << "," << score << "\n";
        }
    return out.str();
}

// What a plot draws: the CSV, its columns, and how the y axis is scaled.
struct Chart {
    std::string csv, png, title, xLabel, yLabel;
    bool daily = true;  // x is the day (1..days) rather than the hour
};

// gnuplot reading a CSV: one line per column after the first, each series with its own colour, dash and point so
// lines that lie on one another stay apart; names are printed as they are (no markup). The y axis is logarithmic
// when the positive values span more than two decades (zeros are left out there, as gaps). False when gnuplot is
// missing or fails.
bool plot(const fs::path& dir, const Chart& chart, const Series& s, int days) {
    const std::string gnuplot = SPROUT_GNUPLOT;
    if (gnuplot.empty() || gnuplot.find("NOTFOUND") != std::string::npos || !fs::exists(gnuplot)) return false;
    // The range of the values, read back from the CSV written a moment ago.
    std::ifstream in(dir / chart.csv);
    std::string line;
    std::getline(in, line);
    double low = 0.0, high = 0.0, lowPositive = 0.0;
    bool any = false, anyPositive = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string field;
        std::getline(fields, field, ',');
        while (std::getline(fields, field, ',')) {
            if (field.empty()) continue;
            const double v = std::strtod(field.c_str(), nullptr);
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
            if (v > 0.0) {
                lowPositive = anyPositive ? std::min(lowPositive, v) : v;
                anyPositive = true;
            }
        }
    }
    const bool logarithmic = anyPositive && high / lowPositive > 100.0;
    const std::size_t n = s.columns.size();
    std::ostringstream script;
    script << "set terminal pngcairo noenhanced size 1000,560 font 'Noto Sans CJK JP,11'\n"
           << "set output '" << chart.png << "'\n"
           << "set datafile separator ','\n"
           << "set key noenhanced autotitle columnhead outside right\n"
           << "set title '" << chart.title << "'\nset xlabel '" << chart.xLabel << "'\nset ylabel '" << chart.yLabel
           << (logarithmic ? " (log scale)" : "") << "'\n"
           << "set grid\n";
    if (chart.daily) script << "set xrange [0.5:" << days << ".5]\nset xtics 1\n" << (days > 20 ? "set xtics 5\n" : "");
    else script << "set xrange [0:" << std::max(1, days * 24) << "]\n";
    if (logarithmic) {
        script << "set logscale y\nset yrange [" << lowPositive / 2.0 << ":" << high * 2.0 << "]\n";
    } else {
        const double pad = high > low ? (high - low) * 0.05 : std::max(1.0, std::fabs(high) * 0.1);
        script << "set yrange [" << (low >= 0.0 && low - pad < 0.0 ? 0.0 : low - pad) << ":" << high + pad << "]\n";
    }
    const char* value = logarithmic ? "(column(i) > 0 ? column(i) : 1/0)" : "i";
    script << "plot for [i=2:" << n + 1 << "] '" << chart.csv << "' using 1:" << value
           << " with linespoints linewidth 2 linecolor i-1 dashtype i-1 pointtype i pointsize 0.6"
           << "\n";
    const fs::path scriptPath = dir / (chart.png + ".gp");
    std::string error;
    if (!writeFile(scriptPath, script.str(), error)) return false;
    std::vector<std::string> argv = {gnuplot, scriptPath.filename().string()};
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, gnuplot.c_str(), &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove(scriptPath);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(dir / chart.png);
}

}  // namespace

std::string kindName(int sproutId) {
    const auto& bases = GameManager::getInstance()->getBaseMap();
    const auto it = bases.find(sproutId);
    return it == bases.end() ? std::string("?") : it->second.name;
}

std::string fixed(double value, int decimals) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << value;
    return out.str();
}

std::string clockText(double hour) {
    const int minutes = static_cast<int>(std::lround(hour * 60.0)) % (24 * 60);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
    return text;
}

bool writeFile(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

Series collect(const std::vector<RunSet>& sets) {
    Series s;
    const bool compare = sets.size() > 1;
    for (const RunSet& set : sets)
        for (std::size_t i = 0; i < set.results.size(); ++i) {
            s.columns.push_back(column(set, set.results[i], compare));
            s.results.push_back(&set.results[i]);
            s.seeds.push_back(i < set.seeds.size() ? &set.seeds[i] : nullptr);
        }
    return s;
}

double pullShare(const Result& r, int sproutId) {
    const auto it = r.pullsByKind.find(sproutId);
    return r.totalPulls > 0 && it != r.pullsByKind.end()
               ? 100.0 * static_cast<double>(it->second) / static_cast<double>(r.totalPulls)
               : 0.0;
}

bool writeSeries(const std::vector<RunSet>& sets, const Series& s, const fs::path& dir, std::string& error) {
    std::vector<std::pair<const char*, std::string>> files = {
        {"yen_per_hour.csv", yenPerHourCsv(s)},
        {"grade.csv", dailyCsv(s, [](const Result::Day& d) { return d.grade; })},
        {"rank.csv", dailyCsv(s, [](const Result::Day& d) { return d.meanRank; })},
        {"completion.csv", dailyCsv(s, [](const Result::Day& d) { return d.completion; })},
        {"fevers.csv", dailyCsv(s, [](const Result::Day& d) { return d.fevers; })},
        {"pulls.csv", dailyCsv(s, [](const Result::Day& d) { return d.pulls; })},
        {"yen.csv", dailyCsv(s, [](const Result::Day& d) { return static_cast<double>(d.yen); })},
        {"earned.csv", dailyCsv(s, [](const Result::Day& d) { return static_cast<double>(d.earned); })},
        {"first_found.csv", firstFoundCsv(s)},
        {"pull_share.csv", pullShareCsv(s)},
        {"never_found.csv", neverFoundCsv(s)},
        {"grades.csv", gradesCsv(s)},
        {"events.csv", eventsCsv(s)},
    };
    if (sets.size() == 2) {
        std::string text;
        for (const auto& line : Catalogue::changedRows(sets[0].tables, sets[1].tables)) text += line + "\n";
        files.emplace_back("changed_rows.txt", text);
    }
    for (const auto& [name, text] : files)
        if (!writeFile(dir / name, text, error)) return false;
    return true;
}

bool drawPlots(const fs::path& dir, const Series& s, int days) {
    const Chart plots[] = {
        {"yen_per_hour.csv", "yen_per_hour.png", "Yen earned per hour", "simulated hour", "yen", false},
        {"yen.csv", "yen.png", "Yen held at the end of each day", "day", "yen"},
        {"grade.csv", "grade.png", "Laboratory grade", "day", "grade"},
        {"rank.csv", "rank.png", "Mean research rank of the kinds found", "day", "rank"},
        {"completion.csv", "completion.png", "Book completion", "day", "percent"},
        {"fevers.csv", "fevers.png", "Fevers that ran per day", "day", "fevers"},
    };
    bool plotted = true;
    for (const Chart& chart : plots) plotted = plot(dir, chart, s, days) && plotted;
    return plotted;
}

}  // namespace simulate::report
