#include "Report.h"
#include "ReportParts.h"

#include "Manager/GameManager.h"
#include "util/TimeUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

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

using namespace report;

// The days the pacing table looks at (those within the days simulated).
constexpr int kPacingDays[] = {1, 3, 7, 30};
constexpr std::size_t kRarestKinds = 10;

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

std::string dateText(double epoch) {
    const auto t = static_cast<std::time_t>(epoch);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// A negative day means that the mark was not reached; day 0 reads "day 1".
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
    const report::Series s = report::collect(sets);
    if (!report::writeSeries(sets, s, dir, error)) return false;
    const bool plotted = report::drawPlots(dir, s, options.days);
    return report::writeFile(dir / "summary.md", summary(sets, s, options, plotted), error);
}

}  // namespace simulate
