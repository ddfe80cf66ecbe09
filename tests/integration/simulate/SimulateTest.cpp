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
}
