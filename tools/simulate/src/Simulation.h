// Simulation: one player model on one catalogue over simulated days, with a fixed seed and clock, through the
// game's own rules: the field model the field scene runs (Field: growth, the lottery, moisture, sprays, fevers,
// pull medals and ranking counts), the video reward the field grants, the share reward the share popup grants,
// the laboratory's purchases (LaboUtil), the background and foreground sequences (saving, the daily video
// allowance, the absence catch-up) and the book's completion rate. Nothing here computes a rule of its own; it
// only plays and records.
//
// While the game is open it runs the game's frames (1/30 s) and the player's finger pulls one ripe sprout after
// another at the model's rhythm, between frames, as touches reach the field scene. A model that spends goes to the
// laboratory at the end of each session and comes back to a new field scene, as the game's scenes do. Between
// sessions the clock jumps and the field catches up as it does on a return to the foreground. The device is an
// ordinary one (no host methods) except in the states and hours the model asks for.
//
// Engine thread (the caller's); one simulation at a time (the game state is a singleton).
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
    int seeds = 1;            // runs with seed, seed + 1, …; the report shows their spread
    double startEpoch = 0.0;  // the clock at the start of day 0 (local midnight); 0: the default start
    std::string workDir;      // scratch folder for the run's data folder
    std::string fromSave;     // a sprout.db of the catalogue to go on with; empty: a new game past the tutorial
    int alertGradeDays = 7;   // a grade that takes longer than this many days after the one before is an alert
};

struct Result {
    struct Day {
        int day = 0;
        int grade = 0;          // laboratory grade at the end of the day
        double meanRank = 0.0;  // mean research rank of the kinds found so far
        int researched = 0;     // research purchases so far
        int completion = 0;     // the book's completion rate, percent
        int fevers = 0;         // fevers that ran that day
        int pulls = 0;          // pulls that day
        int videos = 0;         // rewarded videos watched that day
        int shares = 0;         // screenshots shared that day
        uint64_t earned = 0;    // yen earned by pulls that day
        uint64_t yen = 0;       // yen held at the end of the day
    };
    struct GradeBought {
        int grade = 0;
        int day = 0;             // 0-based
        double hourOfDay = 0.0;  // local time of the purchase
    };

    std::string model;
    std::string description;  // what the model does (PlayerModel::describe)
    std::string catalogue;
    uint64_t seed = 0;
    int days = 0;
    double playedMinutesPerDay = 0.0;
    std::vector<uint64_t> yenPerHour;  // yen earned by pulls in each simulated hour
    std::vector<Day> daily;
    std::map<int, int> firstFoundDay;  // kind → the day of its first pull
    std::map<int, long> pullsByKind;
    std::map<int, std::string> neverFound;         // kind (that the book counts) → what keeps it away
    std::map<int, std::string> unreachable;        // never found and out of every player's reach → why
    std::array<int, 3> completionDay{-1, -1, -1};  // first day at 50, 80 and 100 %; -1 never
    std::vector<GradeBought> grades;               // every grade bought, in order
    std::map<int, int> eventScores;                // ranking event → the pulls it counted
    int nothingLeftToBuyDay = -1;                  // first day that ended with no grade and no research left
    int maxFeversInASession = 0;
    long totalPulls = 0;
    uint64_t totalEarned = 0;
    int medals = 0;
    double wallSeconds = 0.0;

    int totalFevers() const;
    int kindsFound() const { return static_cast<int>(firstFoundDay.size()); }
};

// The completion thresholds the summary reports.
inline constexpr std::array<int, 3> kCompletionMarks{50, 80, 100};

// Runs `model` on `catalogue` (prepared); false with `error` when the game cannot start on it.
bool runSimulation(const Catalogue& catalogue, const PlayerModel& model, const Options& options, Result& result,
                   std::string& error);

// The default start of day 0: 2027-01-04 00:00 local time (a Monday after the winter event's peak).
double defaultStartEpoch();

}  // namespace simulate
