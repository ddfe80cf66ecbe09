// The balance simulator as an operator runs it: `simulate` on the catalogue of data/master and on a changed copy,
// reading back the report it writes (summary, CSV series, plots).
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using sprout::test::TempDir;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs the simulator in Tokyo time (the catalogue's periods and the sessions' hours are local times).
int simulate(const TempDir& dir, std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), SPROUT_SIMULATE_TOOL);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"TZ=Asia/Tokyo"};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string errFile = dir.file("simulate.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (err) *err = readFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The rows of a CSV, split at commas (the series files hold no quoted fields).
std::vector<std::vector<std::string>> csv(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, ',');) row.push_back(f);
        rows.push_back(row);
    }
    return rows;
}

// A PNG's width and height from its header; {0, 0} when it is no PNG.
std::pair<int, int> pngSize(const std::string& path) {
    const std::string b = readFile(path);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](std::size_t at) {
        return (static_cast<unsigned char>(b[at]) << 24) | (static_cast<unsigned char>(b[at + 1]) << 16) |
               (static_cast<unsigned char>(b[at + 2]) << 8) | static_cast<unsigned char>(b[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

// A copy of the catalogue of data/master in `dir`/`name` with `table`'s rows changed by `edit` (the fields of one
// row, header excluded).
std::string editedCatalogue(const TempDir& dir, const std::string& name, const std::string& table,
                            const std::function<void(std::vector<std::string>&)>& edit) {
    const std::string copy = dir.file(name);
    std::filesystem::copy(SPROUT_MASTER_SOURCE_DIR, copy, std::filesystem::copy_options::recursive);
    std::istringstream in(readFile(copy + "/" + table));
    std::ostringstream out;
    std::string line;
    std::getline(in, line);
    out << line << "\n";
    for (; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        edit(f);
        for (std::size_t c = 0; c < f.size(); ++c) out << (c ? "\t" : "") << f[c];
        out << "\n";
    }
    std::ofstream(copy + "/" + table) << out.str();
    return copy;
}

// The section of the summary from its heading to the next one of the same level.
std::string section(const std::string& summary, const std::string& heading) {
    const auto at = summary.find("\n" + heading + "\n");
    if (at == std::string::npos) return "";
    const auto next = summary.find("\n## ", at + heading.size() + 2);
    return summary.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
}

}  // namespace

TEST(Simulate, ReportsEverySeriesForEachModelAndTheSameSeedGivesTheSameReport) {
    TempDir dir;
    const std::string out = dir.file("out"), again = dir.file("again");
    ASSERT_EQ(simulate(dir, {"--days", "3", SPROUT_MASTER_SOURCE_DIR, out}), 0);
    const std::string summary = readFile(out + "/summary.md");
    for (const char* row : {"| idle |", "| active |", "| video |"})
        EXPECT_NE(summary.find(row), std::string::npos) << row;
    EXPECT_NE(summary.find("## Kinds never found"), std::string::npos);

    // Three days of hours, one column per model; an active player earns more than one who looks in every 4 hours.
    const auto hours = csv(out + "/yen_per_hour.csv");
    ASSERT_EQ(hours.size(), 1u + 3 * 24);
    EXPECT_EQ(hours[0], (std::vector<std::string>{"hour", "idle", "active", "video"}));
    long long idle = 0, active = 0;
    for (std::size_t h = 1; h < hours.size(); ++h) {
        idle += std::stoll(hours[h][1]);
        active += std::stoll(hours[h][2]);
    }
    EXPECT_GT(idle, 0);
    EXPECT_GT(active, idle);
    // Nobody plays between 23:02 and 7:00 (the idle player's first look is at 7:00, hour 7 of day 1).
    for (int h = 1; h <= 7; ++h) EXPECT_EQ(hours[static_cast<std::size_t>(h)][1], "0") << "hour " << h - 1;

    // The book only fills up, and the grade only rises.
    const auto completion = csv(out + "/completion.csv"), grade = csv(out + "/grade.csv");
    ASSERT_EQ(completion.size(), 4u);
    for (std::size_t d = 2; d < completion.size(); ++d)
        for (std::size_t m = 1; m <= 3; ++m) {
            EXPECT_GE(std::stoi(completion[d][m]), std::stoi(completion[d - 1][m]));
            EXPECT_GE(std::stoi(grade[d][m]), std::stoi(grade[d - 1][m]));
        }
    EXPECT_GT(std::stoi(completion[3][2]), 0);

    // Kinds a model never found name what keeps them away (the device kinds need a state nobody forces).
    const std::string never = readFile(out + "/never_found.csv");
    EXPECT_NE(never.find("needs the device state"), std::string::npos) << never;

    for (const char* plot : {"yen_per_hour.png", "grade.png", "completion.png", "fevers.png", "rank.png"}) {
        EXPECT_EQ(pngSize(out + "/" + plot), std::make_pair(1000, 560)) << plot;
        EXPECT_NE(summary.find(std::string("(") + plot + ")"), std::string::npos) << plot;
    }

    ASSERT_EQ(simulate(dir, {"--days", "3", SPROUT_MASTER_SOURCE_DIR, again}), 0);
    for (const char* series : {"yen_per_hour.csv", "first_found.csv", "pull_share.csv", "never_found.csv"})
        EXPECT_EQ(readFile(out + "/" + series), readFile(again + "/" + series)) << series;
}

TEST(Simulate, ComparesTwoCataloguesOnTheSameSeeds) {
    TempDir dir;
    // The changed catalogue: every selling price doubled.
    const std::string changed = dir.file("doubled");
    std::filesystem::copy(SPROUT_MASTER_SOURCE_DIR, changed, std::filesystem::copy_options::recursive);
    {
        std::istringstream in(readFile(changed + "/price.tsv"));
        std::ostringstream outText;
        std::string line;
        std::getline(in, line);
        outText << line << "\n";
        const std::size_t columns = std::count(line.begin(), line.end(), '\t') + 1;
        for (; std::getline(in, line);) {
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
            ASSERT_EQ(f.size(), columns);
            for (std::size_t c = 2; c < f.size(); ++c) f[c] = std::to_string(std::stoll(f[c]) * 2);
            for (std::size_t c = 0; c < f.size(); ++c) outText << (c ? "\t" : "") << f[c];
            outText << "\n";
        }
        std::ofstream(changed + "/price.tsv") << outText.str();
    }
    const std::string out = dir.file("cmp");
    std::string err;
    ASSERT_EQ(
        simulate(dir, {"--days", "1", "--models", "active", "--compare", SPROUT_MASTER_SOURCE_DIR, changed, out}, &err),
        0)
        << err;
    const auto hours = csv(out + "/yen_per_hour.csv");
    ASSERT_FALSE(hours.empty());
    EXPECT_EQ(hours[0], (std::vector<std::string>{"hour", "active@master", "active@doubled"}));
    // Doubled prices earn more over the same day of play (not exactly twice: the richer player climbs the grades
    // sooner, and the grades change what grows).
    long long base = 0, doubled = 0;
    for (std::size_t h = 1; h < hours.size(); ++h) {
        base += std::stoll(hours[h][1]);
        doubled += std::stoll(hours[h][2]);
    }
    EXPECT_GT(base, 0);
    EXPECT_GT(doubled, base * 3 / 2);
    const std::string summary = readFile(out + "/summary.md");
    EXPECT_NE(summary.find("`master` `doubled`"), std::string::npos);
    // The deltas of each figure, and the rows that changed between the catalogues (price 1: 10 15 22 32 50).
    const std::string against = section(summary, "## `doubled` against `master`");
    EXPECT_NE(against.find("| active | yen earned |"), std::string::npos) << against;
    EXPECT_NE(against.find("| active | pulls |"), std::string::npos) << against;
    EXPECT_NE(against.find("price 1: rank1 10 → 20, rank2 15 → 30, rank3 22 → 44, rank4 32 → 64, rank5 50 → 100"),
              std::string::npos)
        << against;
    EXPECT_NE(readFile(out + "/changed_rows.txt").find("price 2: rank1 12 → 24"), std::string::npos);
    // The legends print the series' names as they are: no enhanced-text markup in the plot scripts' terminal.
    EXPECT_EQ(err.find("arning"), std::string::npos) << err;
}

// The idle player's day: a finger at its rhythm, an ordinary device. At most one random fever in each of its five
// two-minute sessions, no device-state kind, and gnuplot draws a one-day report without a word of warning.
TEST(Simulate, AnIdleDayOnAnOrdinaryDeviceRunsAtMostOneFeverASessionAndFindsNoDeviceKind) {
    TempDir dir;
    const std::string out = dir.file("idle");
    std::string err;
    ASSERT_EQ(simulate(dir, {"--days", "1", "--models", "idle", SPROUT_MASTER_SOURCE_DIR, out}, &err), 0) << err;
    EXPECT_EQ(err, "") << "gnuplot and the simulator say nothing on a good run";
    const std::string summary = readFile(out + "/summary.md");
    const auto glance = section(summary, "## At a glance");
    // | idle | yen | yen/h | pulls | grade | researched | kinds | 50 | 80 | 100 | fevers per day | most in a session |
    const auto row = glance.find("| idle |");
    ASSERT_NE(row, std::string::npos) << glance;
    std::vector<std::string> cells;
    std::istringstream line(glance.substr(row, glance.find('\n', row) - row));
    for (std::string cell; std::getline(line, cell, '|');) cells.push_back(cell);
    ASSERT_GT(cells.size(), 12u);
    EXPECT_LE(std::stod(cells[11]), 5.0) << "five sessions, at most five fevers";
    EXPECT_LE(std::stoi(cells[12]), 1) << "at most one fever in a session";
    const auto fevers = csv(out + "/fevers.csv");
    ASSERT_EQ(fevers.size(), 2u);
    EXPECT_GE(std::stoi(fevers[1][1]), 1) << "the idle day sees a fever";

    const auto found = csv(out + "/first_found.csv");
    for (const auto& kind : found) {
        if (kind.size() < 3 || kind[0] == "sproutId") continue;
        const int id = std::stoi(kind[0]);
        EXPECT_TRUE(id < 56 || id > 62 || kind[2].empty()) << "device kind " << id << " found on day " << kind[2];
    }
    for (const char* plot : {"yen_per_hour.png", "yen.png", "grade.png", "completion.png", "fevers.png", "rank.png"})
        EXPECT_EQ(pngSize(out + "/" + plot), std::make_pair(1000, 560)) << plot;
    // A device state grows its kind only where a model asks for it: a dark screen all day finds the dark kind.
    const std::string dark = dir.file("dark");
    ASSERT_EQ(
        simulate(dir, {"--days", "1", "--models", "active", "--device", "dark@0-24", SPROUT_MASTER_SOURCE_DIR, dark},
                 &err),
        0)
        << err;
    bool darkKind = false;
    for (const auto& kind : csv(dark + "/first_found.csv"))
        darkKind = darkKind || (kind.size() > 2 && kind[0] == "61" && !kind[2].empty());
    EXPECT_TRUE(darkKind);
    EXPECT_NE(readFile(dark + "/summary.md").find("the phone is dark from 0:00 to 24:00"), std::string::npos);
}

// The summary answers a designer's first questions: pacing, when each grade is bought, the rarest kinds, the
// winter event's score, alerts; and with several seeds, the spread.
TEST(Simulate, TheSummaryAnswersPacingGradesEventsAlertsAndTheSpreadOverSeeds) {
    TempDir dir;
    // One kind of the book with no weight at any grade and no condition of its own: nobody can ever find it.
    const std::string catalogue = editedCatalogue(dir, "weightless", "relativeFrequency.tsv", [](auto& f) {
        if (f[1] == "5")
            for (std::size_t c = 2; c < f.size(); ++c) f[c] = "0";
    });
    const std::string out = dir.file("out");
    std::string err;
    ASSERT_EQ(simulate(dir,
                       {"--days", "3", "--seeds", "3", "--models", "idle,active", "--no-spend", "--rhythm", "1",
                        catalogue, out},
                       &err),
              0)
        << err;
    const std::string summary = readFile(out + "/summary.md");
    EXPECT_NE(section(summary, "## Pacing").find("| day 1 | day 3 |"), std::string::npos) << summary;
    EXPECT_NE(section(summary, "## Grade timeline").find("No grade was bought."), std::string::npos)
        << "--no-spend buys nothing";
    // 2027-01-04 lies in the winter event: the active player's pulls of its kind are its score.
    const std::string events = section(summary, "## Ranking events");
    EXPECT_NE(events.find("冬のもやし祭り"), std::string::npos) << events;
    EXPECT_NE(events.find("top 10 / 100 / 1,000 / 10,000"), std::string::npos) << events;
    const auto scores = csv(out + "/events.csv");
    ASSERT_GE(scores.size(), 3u);
    EXPECT_GT(std::stoi(scores.back().back()), 0);
    const std::string alerts = section(summary, "## Alerts");
    EXPECT_NE(alerts.find("is unreachable: no lottery weight at any grade"), std::string::npos) << alerts;
    // Kinds bound to a time, a device state or the field are drawn by that condition, not by weights.
    const std::string never = readFile(out + "/never_found.csv");
    ASSERT_NE(never.find("needs the device state"), std::string::npos) << never;
    for (std::size_t at = never.find("needs the device state"); at != std::string::npos;
         at = never.find("needs the device state", at + 1)) {
        const auto end = never.find('\n', at);
        EXPECT_EQ(never.substr(at, end - at).find("no lottery weight"), std::string::npos)
            << never.substr(at, end - at);
    }
    EXPECT_NE(section(summary, "## The rarest kinds found").find("| kind | name | pulls |"), std::string::npos);

    // The spread: each figure's 10th, 50th and 90th percentiles over the three seeds, in order.
    const std::string spread = section(summary, "## Spread over 3 seeds (1 to 3)");
    ASSERT_FALSE(spread.empty()) << summary;
    std::istringstream lines(spread);
    int rows = 0;
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind("| active | yen earned |", 0) != 0 && l.rfind("| idle | pulls |", 0) != 0) continue;
        std::vector<double> p;
        std::istringstream cells(l);
        for (std::string c; std::getline(cells, c, '|');) {
            c.erase(std::remove(c.begin(), c.end(), ','), c.end());
            if (!c.empty() && c.find_first_not_of(" 0123456789.") == std::string::npos) p.push_back(std::stod(c));
        }
        ASSERT_EQ(p.size(), 3u) << l;
        EXPECT_LE(p[0], p[1]) << l;
        EXPECT_LE(p[1], p[2]) << l;
        EXPECT_GT(p[0], 0.0) << l;
        ++rows;
    }
    EXPECT_EQ(rows, 2) << spread;
}

TEST(Simulate, RefusesWhatItCannotSimulate) {
    TempDir dir;
    std::string err;
    EXPECT_EQ(simulate(dir, {"--days", "0", SPROUT_MASTER_SOURCE_DIR, dir.file("o")}, &err), 2);
    EXPECT_NE(err.find("--days"), std::string::npos) << err;
    EXPECT_EQ(simulate(dir, {"--models", "lazy", SPROUT_MASTER_SOURCE_DIR, dir.file("o")}, &err), 2);
    EXPECT_NE(err.find("no player model 'lazy'"), std::string::npos) << err;
    EXPECT_EQ(simulate(dir, {dir.file("nowhere"), dir.file("o")}, &err), 1);
    EXPECT_NE(err.find("is neither a master-data source folder"), std::string::npos) << err;
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c : {Case{{"--rhythm", "-1"}, "--rhythm"}, Case{{"--sessions", "0"}, "--sessions"},
                          Case{{"--session-minutes", "x"}, "--session-minutes"}, Case{{"--videos", "some"}, "--videos"},
                          Case{{"--shares", "99"}, "--shares"}, Case{{"--device", "dark"}, "STATE@FROM-TO"},
                          Case{{"--device", "sunny@1-2"}, "STATE@FROM-TO"}, Case{{"--device", "dark@3-25"}, "hours"},
                          Case{{"--seeds", "0"}, "--seeds"}}) {
        std::vector<std::string> args = c.args;
        args.push_back(SPROUT_MASTER_SOURCE_DIR);
        args.push_back(dir.file("o"));
        EXPECT_EQ(simulate(dir, args, &err), 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}
