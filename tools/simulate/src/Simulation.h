// Simulation: one player model on one catalogue over simulated days, with a fixed seed and clock, through the
// game's own rules: the field model the field scene runs (Field: growth, the lottery, moisture, sprays, fevers,
// pull medals and ranking counts), the video reward the field grants, the laboratory's purchases (LaboUtil), the
// background and foreground sequences (saving, the daily video allowance, the absence catch-up) and the book's
// completion rate. Nothing here computes a rule of its own; it only plays and records.
//
// While the game is open it runs the game's frames (1/30 s); between sessions the clock jumps and the field catches
// up as it does on a return to the foreground. Engine thread (the caller's); one simulation at a time (the game
// state is a singleton).
#pragma once

#include "Catalogue.h"
#include "PlayerModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace simulate {

struct Options {
    int days = 30;
    uint64_t seed = 1;
    double startEpoch = 0.0;  // the clock at the start of day 0 (local midnight); 0: the default start
    std::string workDir;      // scratch folder for the run's data folder
    std::string fromSave;     // a sprout.db of the catalogue to go on with; empty: a new game past the tutorial
};

struct Result {
    struct Day {
        int day = 0;
        int grade = 0;          // laboratory grade at the end of the day
        double meanRank = 0.0;  // mean research rank of the kinds found so far
        int researched = 0;     // research purchases so far
        int completion = 0;     // the book's completion rate, percent
        int fevers = 0;         // fevers that started that day
        int pulls = 0;          // pulls that day
        int videos = 0;         // rewarded videos watched that day
        uint64_t yen = 0;       // yen held at the end of the day
    };

    std::string model;
    std::string catalogue;
    int days = 0;
    std::vector<uint64_t> yenPerHour;  // yen earned by pulls in each simulated hour
    std::vector<Day> daily;
    std::map<int, int> firstFoundDay;  // kind → the day of its first pull
    std::map<int, long> pullsByKind;
    std::map<int, std::string> neverFound;         // kind (that the book counts) → what keeps it away
    std::array<int, 3> completionDay{-1, -1, -1};  // first day at 50, 80 and 100 %; -1 never
    long totalPulls = 0;
    uint64_t totalEarned = 0;
    int medals = 0;
    double wallSeconds = 0.0;
};

// The completion thresholds the summary reports.
inline constexpr std::array<int, 3> kCompletionMarks{50, 80, 100};

// Runs `model` on `catalogue` (prepared); false with `error` when the game cannot start on it.
bool runSimulation(const Catalogue& catalogue, const PlayerModel& model, const Options& options, Result& result,
                   std::string& error);

// The default start of day 0: 2027-01-04 00:00 local time (a Monday after the winter event's peak).
double defaultStartEpoch();

}  // namespace simulate
