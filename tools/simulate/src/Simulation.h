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

#include "rules/Field.h"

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

// How long the game's own screens keep the player from the field, as the desktop game plays them (the calibration
// test drives those screens and checks the simulator against it): a visit to the laboratory that buys a grade (the
// grade tab, the purchase, the laboratory handing back to the field), a visit for research (the list, then each
// research's card opened, bought and closed), and a rewarded video (the offer, the video, the reward).
inline constexpr double kGradeVisitSeconds = 3.5;
inline constexpr double kResearchVisitSeconds = 2.0;
inline constexpr double kSecondsPerResearch = 3.1;
inline constexpr double kVideoSeconds = 5.0;
// Back on the field after a visit, the player looks at it this long before going on (the grade's card is read and
// closed); the field grows meanwhile.
inline constexpr double kBackOnFieldSeconds = 4.0;

// What a player model does with the field between two frames, decided from the field's rules alone: the
// simulator carries the moves out on its Field, a calibration test with a finger on the real game's screen, so
// both play the same way. One per session's player; engine thread.
class PlayerHand {
public:
    struct Moves {
        int pullHole = -1;        // the hole to pull (the front-most ripe one), or -1
        bool pullAll = false;     // every ripe hole at once (a rhythm of 0, at the model's look interval)
        bool spray = false;       // press the spray button
        bool watchVideo = false;  // watch a rewarded video (out of sprays): kVideoSeconds without other moves
    };

    explicit PlayerHand(const PlayerModel& model) : m_model(model) {}

    // The game has just opened on the field (or come back to it): a player who sprays a dry field starts watering.
    void sessionOpened(Field& field);
    // After frame `f` of the session (0-based; -1 past its end, while a fever finishes: only pulls).
    Moves afterFrame(long f, Field& field, int videosWatchedToday);
    // The moves of the last afterFrame were carried out.
    void movesDone(Field& field);
    // The front-most ripe hole (holes in front stand before those behind), or -1.
    static int frontRipeHole(Field& field);

private:
    const PlayerModel& m_model;
    long m_framesToNextPull = 0;
    long m_busyFrames = 0;
    bool m_wateringVisit = false;
    bool m_secondMoves = false;
};

// The kind the laboratory's next research goes to, as every model chooses: the cheapest one the player can
// research and pay now; -1 when there is none.
int nextResearch();

// The default start of day 0: 2027-01-04 00:00 local time (a Monday after the winter event's peak).
double defaultStartEpoch();

}  // namespace simulate
