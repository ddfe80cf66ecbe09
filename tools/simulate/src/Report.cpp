#include "Report.h"

#include "Manager/GameManager.h"
#include "util/TimeUtil.h"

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

namespace simulate {
namespace fs = std::filesystem;

double percentileOf(std::vector<double> values, double percentile) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double at = std::clamp(percentile, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(at));
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

namespace {

// The days the pacing table looks at (those within the days simulated).
constexpr int kPacingDays[] = {1, 3, 7, 30};
constexpr std::size_t kRarestKinds = 10;

// A series' column name: the model, and the catalogue when two are compared.
std::string column(const RunSet& set, const Result& r, bool compare) {
    return compare ? r.model + "@" + set.catalogue : r.model;
}

std::string kindName(int sproutId) {
    const auto& bases = GameManager::getInstance()->getBaseMap();
    const auto it = bases.find(sproutId);
    return it == bases.end() ? std::string("?") : it->second.name;
}

// CSV fields never hold a comma or quote of their own except names and reasons, which are quoted.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A whole number with thousands separators: what a designer reads in a table.
std::string grouped(double value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(static_cast<unsigned long long>(std::llround(std::fabs(value))));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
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

std::string dateText(double epoch) {
    const auto t = static_cast<std::time_t>(epoch);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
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

struct Series {
    std::vector<std::string> columns;
    std::vector<const Result*> results;
    std::vector<const std::vector<Result>*> seeds;  // every seed of each series; null with one seed
};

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

double pullShare(const Result& r, int sproutId) {
    const auto it = r.pullsByKind.find(sproutId);
    return r.totalPulls > 0 && it != r.pullsByKind.end()
               ? 100.0 * static_cast<double>(it->second) / static_cast<double>(r.totalPulls)
               : 0.0;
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

std::string dayText(int day) { return day < 0 ? "never" : "day " + std::to_string(day + 1); }

// The figures of a result a designer compares: at a glance, across seeds and between catalogues.
struct Metric {
    const char* name;
    std::function<double(const Result&)> value;
    int decimals;
};

const std::vector<Metric>& metrics() {
    static const std::vector<Metric> list = {
        {"yen earned", [](const Result& r) { return static_cast<double>(r.totalEarned); }, 0},
        {"yen per played hour",
         [](const Result& r) {
             const double hours = r.playedMinutesPerDay / 60.0 * r.days;
             return hours > 0 ? static_cast<double>(r.totalEarned) / hours : 0.0;
         },
         0},
        {"pulls", [](const Result& r) { return static_cast<double>(r.totalPulls); }, 0},
        {"fevers that ran", [](const Result& r) { return static_cast<double>(r.totalFevers()); }, 0},
        {"grade", [](const Result& r) { return r.daily.empty() ? 0.0 : r.daily.back().grade; }, 0},
        {"researched", [](const Result& r) { return r.daily.empty() ? 0.0 : r.daily.back().researched; }, 0},
        {"kinds found", [](const Result& r) { return static_cast<double>(r.kindsFound()); }, 0},
        {"book %", [](const Result& r) { return r.daily.empty() ? 0.0 : r.daily.back().completion; }, 0},
        {"medals", [](const Result& r) { return static_cast<double>(r.medals); }, 0},
    };
    return list;
}

void atAGlance(std::ostringstream& out, const Series& s) {
    out << "## At a glance\n\n";
    out << "| series | yen earned | yen per played hour | pulls | grade | researched | kinds found | book 50 % | "
           "book 80 % | book 100 % | fevers per day | most fevers in a session | videos | shares | medals | kinds "
           "never found |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < s.results.size(); ++i) {
        const Result& r = *s.results[i];
        int videos = 0, shares = 0;
        for (const auto& d : r.daily) {
            videos += d.videos;
            shares += d.shares;
        }
        const auto& last = r.daily.empty() ? Result::Day{} : r.daily.back();
        out << "| " << s.columns[i] << " | " << grouped(metrics()[0].value(r)) << " | "
            << grouped(metrics()[1].value(r)) << " | " << grouped(static_cast<double>(r.totalPulls)) << " | "
            << last.grade << " | " << last.researched << " | " << r.kindsFound() << " | " << dayText(r.completionDay[0])
            << " | " << dayText(r.completionDay[1]) << " | " << dayText(r.completionDay[2]) << " | "
            << fixed(r.days > 0 ? static_cast<double>(r.totalFevers()) / r.days : 0.0, 1) << " | "
            << r.maxFeversInASession << " | " << videos << " | " << shares << " | " << r.medals << " | "
            << r.neverFound.size() << " |\n";
    }
    out << "\n\"Fevers per day\" counts the fevers that ran (a request that never ran a fever is not one).\n\n";
}

void spread(std::ostringstream& out, const Series& s, const Options& options) {
    if (options.seeds <= 1) return;
    out << "## Spread over " << options.seeds << " seeds (" << options.seed << " to "
        << options.seed + static_cast<uint64_t>(options.seeds) - 1 << ")\n\n"
        << "10th, 50th and 90th percentile of each figure over the seeds; the plots and the tables below show seed "
        << options.seed << ".\n\n| series | figure | 10th | 50th | 90th |\n|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < s.results.size(); ++i) {
        if (!s.seeds[i]) continue;
        for (const Metric& m : metrics()) {
            std::vector<double> values;
            for (const Result& r : *s.seeds[i]) values.push_back(m.value(r));
            out << "| " << s.columns[i] << " | " << m.name;
            for (double p : {10.0, 50.0, 90.0})
                out << " | "
                    << (m.decimals == 0 ? grouped(percentileOf(values, p)) : fixed(percentileOf(values, p), 1));
            out << " |\n";
        }
    }
    out << "\n";
}

void pacing(std::ostringstream& out, const Series& s) {
    out << "## Pacing\n\nYen earned per played hour on the day named.\n\n| series";
    std::vector<int> days;
    const int simulated = s.results.empty() ? 0 : s.results.front()->days;
    for (int d : kPacingDays)
        if (d <= simulated) days.push_back(d);
    for (int d : days) out << " | day " << d;
    out << " |\n|---";
    for (std::size_t i = 0; i < days.size(); ++i) out << "|---";
    out << "|\n";
    for (std::size_t i = 0; i < s.results.size(); ++i) {
        const Result& r = *s.results[i];
        out << "| " << s.columns[i];
        for (int d : days) {
            const auto at = static_cast<std::size_t>(d - 1);
            const double hours = r.playedMinutesPerDay / 60.0;
            out << " | "
                << (at < r.daily.size() && hours > 0 ? grouped(static_cast<double>(r.daily[at].earned) / hours) : "–");
        }
        out << " |\n";
    }
    out << "\n";
}

void gradeTimeline(std::ostringstream& out, const Series& s) {
    out << "## Grade timeline\n\nWhen each laboratory grade is bought (day and local time).\n\n| grade";
    int top = 1;
    for (const Result* r : s.results)
        for (const auto& g : r->grades) top = std::max(top, g.grade);
    for (const auto& c : s.columns) out << " | " << c;
    out << " |\n|---";
    for (std::size_t i = 0; i < s.columns.size(); ++i) out << "|---";
    out << "|\n";
    if (top == 1) {
        out << "\nNo grade was bought.\n\n";
        return;
    }
    for (int grade = 2; grade <= top; ++grade) {
        out << "| " << grade;
        for (const Result* r : s.results) {
            const auto it = std::find_if(r->grades.begin(), r->grades.end(),
                                         [grade](const Result::GradeBought& g) { return g.grade == grade; });
            out << " | "
                << (it == r->grades.end() ? std::string("–") : dayText(it->day) + " " + clockText(it->hourOfDay));
        }
        out << " |\n";
    }
    out << "\n";
}

void rarestKinds(std::ostringstream& out, const Series& s) {
    out << "## The rarest kinds found\n\nThe " << kRarestKinds << " kinds found with the fewest pulls, per series.\n\n";
    for (std::size_t i = 0; i < s.results.size(); ++i) {
        const Result& r = *s.results[i];
        out << "### " << s.columns[i] << "\n\n";
        std::vector<std::pair<long, int>> found;
        for (const auto& [sproutId, pulls] : r.pullsByKind) found.emplace_back(pulls, sproutId);
        std::sort(found.begin(), found.end());
        if (found.empty()) {
            out << "Nothing was pulled.\n\n";
            continue;
        }
        out << "| kind | name | pulls | share of pulls | first found |\n|---|---|---|---|---|\n";
        for (std::size_t k = 0; k < found.size() && k < kRarestKinds; ++k) {
            const int sproutId = found[k].second;
            out << "| " << sproutId << " | " << kindName(sproutId) << " | " << found[k].first << " | "
                << fixed(pullShare(r, sproutId), 3) << " % | " << dayText(r.firstFoundDay.at(sproutId)) << " |\n";
        }
        out << "\n";
    }
}

void rankingEvents(std::ostringstream& out, const Series& s, const Options& options) {
    GameManager* gm = GameManager::getInstance();
    const double end = options.startEpoch + 86400.0 * (s.results.empty() ? 0 : s.results.front()->days);
    out << "## Ranking events\n\nThe score (pulls of the event's kind counted while it runs) each series reaches in "
           "each event that runs during the days simulated, beside the places that win a trophy. The places are "
           "ranks among all players, so the score a place needs comes from the service's figures, not from here.\n\n";
    bool any = false;
    for (const auto& [id, ranking] : gm->getRankingMap()) {
        const long from = VDUtil::TimeUtil::convertDate(VDUtil::TimeUtil::applyTimezone(ranking.start));
        const long to = VDUtil::TimeUtil::convertDate(VDUtil::TimeUtil::applyTimezone(ranking.end));
        if (to < options.startEpoch || from > end) continue;
        if (!any) {
            out << "| event | kind | runs | trophy places";
            for (const auto& c : s.columns) out << " | " << c;
            out << " |\n|---|---|---|---";
            for (std::size_t i = 0; i < s.columns.size(); ++i) out << "|---";
            out << "|\n";
            any = true;
        }
        out << "| " << ranking.rankingName << " | " << ranking.sproutId << " " << kindName(ranking.sproutId) << " | "
            << ranking.start << " to " << ranking.end << " | top " << grouped(ranking.getTrophyRanking1) << " / "
            << grouped(ranking.getTrophyRanking2) << " / " << grouped(ranking.getTrophyRanking3) << " / "
            << grouped(ranking.getTrophyRanking4);
        for (const Result* r : s.results) {
            const auto it = r->eventScores.find(id);
            out << " | " << (it == r->eventScores.end() ? 0 : it->second);
        }
        out << " |\n";
    }
    out << (any ? "\n" : "No ranking event runs during the days simulated.\n\n");
}

void alerts(std::ostringstream& out, const Series& s, const Options& options) {
    std::vector<std::string> lines;
    std::set<int> foundByAny;
    for (const Result* r : s.results)
        for (const auto& [sproutId, day] : r->firstFoundDay) foundByAny.insert(sproutId);
    for (std::size_t i = 0; i < s.results.size(); ++i) {
        const Result& r = *s.results[i];
        if (r.nothingLeftToBuyDay >= 0) {
            const uint64_t hoarded = r.daily.empty() ? 0 : r.daily.back().yen;
            lines.push_back(s.columns[i] + ": nothing left to buy from " + dayText(r.nothingLeftToBuyDay) + "; " +
                            grouped(static_cast<double>(hoarded)) + " yen hoarded at the end");
        }
        // A grade that takes longer than the stated days after the one before (or after the start).
        double previous = 0.0;
        for (const Result::GradeBought& g : r.grades) {
            const double at = g.day + g.hourOfDay / 24.0;
            if (at - previous > options.alertGradeDays)
                lines.push_back(s.columns[i] + ": grade " + std::to_string(g.grade) + " takes " +
                                fixed(at - previous, 1) + " days (bought " + dayText(g.day) + ")");
            previous = at;
        }
        const int grade = r.daily.empty() ? 1 : r.daily.back().grade;
        if (r.nothingLeftToBuyDay < 0 && !r.grades.empty() && r.days - previous > options.alertGradeDays &&
            GameManager::getInstance()->getLaboratoryMap().count(grade + 1))
            lines.push_back(s.columns[i] + ": grade " + std::to_string(grade + 1) + " not bought " +
                            fixed(r.days - previous, 1) + " days after grade " + std::to_string(grade));
    }
    std::map<int, std::string> unreachable;
    for (const Result* r : s.results)
        for (const auto& [sproutId, why] : r->unreachable)
            if (!foundByAny.count(sproutId)) unreachable.emplace(sproutId, why);
    for (const auto& [sproutId, why] : unreachable)
        lines.push_back("kind " + std::to_string(sproutId) + " " + kindName(sproutId) + " is unreachable: " + why);
    out << "## Alerts\n\n";
    if (lines.empty())
        out << "None: something is left to buy for every series, no grade takes longer than " << options.alertGradeDays
            << " days, and every kind can be drawn.\n\n";
    for (const auto& l : lines) out << "- " << l << "\n";
    if (!lines.empty()) out << "\n";
}

void comparison(std::ostringstream& out, const std::vector<RunSet>& sets, const Series& s) {
    if (sets.size() != 2) return;
    const RunSet& a = sets[0];
    const RunSet& b = sets[1];
    out << "## `" << b.catalogue << "` against `" << a.catalogue << "`\n\n"
        << "| model | figure | " << a.catalogue << " | " << b.catalogue << " | change | change % |\n"
        << "|---|---|---|---|---|---|\n";
    for (std::size_t m = 0; m < a.results.size() && m < b.results.size(); ++m)
        for (const Metric& metric : metrics()) {
            const double va = metric.value(a.results[m]);
            const double vb = metric.value(b.results[m]);
            out << "| " << a.results[m].model << " | " << metric.name << " | " << grouped(va) << " | " << grouped(vb)
                << " | " << (vb >= va ? "+" : "") << grouped(vb - va) << " | "
                << (va != 0.0 ? (vb >= va ? "+" : "") + fixed(100.0 * (vb - va) / va, 1) + " %" : std::string("–"))
                << " |\n";
        }
    const std::vector<std::string> changes = Catalogue::changedRows(a.tables, b.tables);
    out << "\n### What changed in the master data (" << changes.size() << " row" << (changes.size() == 1 ? "" : "s")
        << ")\n\n";
    constexpr std::size_t kShown = 40;
    for (std::size_t i = 0; i < changes.size() && i < kShown; ++i) out << "- " << changes[i] << "\n";
    if (changes.size() > kShown) out << "- … and " << changes.size() - kShown << " more in `changed_rows.txt`\n";
    if (changes.empty()) out << "No row differs.\n";
    out << "\n";
    (void)s;
}

std::string summary(const std::vector<RunSet>& sets, const Series& s, const Options& options, bool plotted) {
    std::ostringstream out;
    out << "# Balance simulation\n\n";
    out << "Catalogue" << (sets.size() > 1 ? "s" : "") << ":";
    for (const RunSet& set : sets) out << " `" << set.catalogue << "`";
    out << "; " << options.days << " simulated day" << (options.days == 1 ? "" : "s") << " from "
        << dateText(options.startEpoch) << " (local time), seed " << options.seed;
    if (options.seeds > 1) out << " to " << options.seed + static_cast<uint64_t>(options.seeds) - 1;
    out << ". Every model starts past the tutorial and pulls ripe sprouts with one finger at its rhythm; a model "
           "that spends buys in the laboratory at the end of each session (the next grade first, then research, "
           "cheapest first). The device is ordinary (upright, online, no battery or brightness reading) except in "
           "the states and hours a model names.\n\n";
    out << "| model | plays |\n|---|---|\n";
    std::set<std::string> described;
    for (const Result* r : s.results)
        if (described.insert(r->model).second) out << "| " << r->model << " | " << r->description << " |\n";
    out << "\n";
    atAGlance(out, s);
    comparison(out, sets, s);
    spread(out, s, options);
    pacing(out, s);
    gradeTimeline(out, s);
    rankingEvents(out, s, options);
    alerts(out, s, options);
    rarestKinds(out, s);
    if (plotted) {
        out << "## Plots\n\n"
            << "![yen earned per hour](yen_per_hour.png)\n\n![yen held](yen.png)\n\n![laboratory grade](grade.png)\n\n"
            << "![mean research rank](rank.png)\n\n![book completion](completion.png)\n\n![fevers per "
               "day](fevers.png)\n\n";
    } else {
        out << "gnuplot was not found, so this report has no plots; the CSV files hold every series.\n\n";
    }
    out << "## Kinds never found\n\n";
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
           "`fevers.csv` (fevers that ran), `pulls.csv`, `yen.csv` (held), `earned.csv` (per day), "
           "`first_found.csv` (the day of each kind's first pull), `pull_share.csv` (percent of all pulls, per "
           "kind), `never_found.csv`, `grades.csv` (when each grade was bought), `events.csv` (ranking scores)"
        << (sets.size() > 1 ? ", `changed_rows.txt`" : "") << ".\n\n";
    out << "Wall time:";
    for (std::size_t i = 0; i < s.results.size(); ++i)
        out << " " << s.columns[i] << " " << fixed(s.results[i]->wallSeconds, 2) << " s"
            << (i + 1 < s.results.size() ? "," : ".");
    out << "\n";
    return out.str();
}

}  // namespace

bool writeReport(const std::vector<RunSet>& sets, const Options& options, const std::string& outDir,
                 std::string& error) {
    const fs::path dir(outDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const Series s = collect(sets);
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
    const Chart plots[] = {
        {"yen_per_hour.csv", "yen_per_hour.png", "Yen earned per hour", "simulated hour", "yen", false},
        {"yen.csv", "yen.png", "Yen held at the end of each day", "day", "yen"},
        {"grade.csv", "grade.png", "Laboratory grade", "day", "grade"},
        {"rank.csv", "rank.png", "Mean research rank of the kinds found", "day", "rank"},
        {"completion.csv", "completion.png", "Book completion", "day", "percent"},
        {"fevers.csv", "fevers.png", "Fevers that ran per day", "day", "fevers"},
    };
    bool plotted = true;
    for (const Chart& chart : plots) plotted = plot(dir, chart, s, options.days) && plotted;
    return writeFile(dir / "summary.md", summary(sets, s, options, plotted), error);
}

}  // namespace simulate
