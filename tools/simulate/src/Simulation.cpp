/*
 * Plays a model's days against the real game rules on a simulated clock and records what happened.
 * runSimulation() fixes the clock and seeds the random generator, loads a game, then steps a
 * Player through each session frame by frame and jumps the clock over the gaps between them.
 * Player writes pulls, yen and medals straight into the Result, while researches and videos are
 * handed over after each session. Each day closes with a snapshot, and at the end the kinds not
 * pulled get an explanation. The clock, the generator and the managers are global, so runs must
 * follow one another.
 */
#include "Simulation.h"

#include "GameApplication.h"

#include "Manager/GameManager.h"
#include "Manager/MedalManager.h"
#include "rules/Field.h"
#include "scene/BookScene.h"
#include "util/LaboUtil.h"
#include "util/SproutUtil.h"
#include "util/TimeUtil.h"

#include "engine/Clock.h"
#include "engine/Random.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>

namespace simulate {
namespace {

constexpr double kFrame = GameApplication::kFrameInterval;
// Has to match kFrame: this one turns minutes into frames, the other moves the clock per frame,
// and a session would last the wrong time if they differed.
constexpr int kFramesPerSecond = 30;

// What keeps a kind out of reach, from the catalogue's conditions, for a player who reached `grade`.
std::string describeBlocker(int sproutId, int grade) {
    // Lists the conditions the catalogue puts on the kind without checking whether the run met
    // them, so several reasons may be given. The id must exist in the base map, because at()
    // throws otherwise.
    GameManager* gm = GameManager::getInstance();
    std::vector<std::string> reasons;
    const auto& base = gm->getBaseMap().at(sproutId);
    if (base.minLaboratoryGrade > grade)
        reasons.push_back("needs laboratory grade " + std::to_string(base.minLaboratoryGrade) + " (reached " +
                          std::to_string(grade) + ")");
    if (!VDUtil::SproutUtil::canSatisfyVersion(sproutId)) reasons.push_back("needs app version " + base.androidVersion);
    for (const auto& [id, c] : gm->getDeviceConditionMap())
        if (c.sproutId == sproutId) reasons.push_back("needs the device state " + c.deviceConditionId);
    for (const auto& [id, c] : gm->getTimeConditionMap())
        if (c.sproutId == sproutId) reasons.push_back("only from " + c.start + " to " + c.end + " of a day");
    for (const auto& [id, c] : gm->getDateConditionMap())
        if (c.sproutId == sproutId) reasons.push_back("only from " + c.start + " to " + c.end);
    for (const auto& [id, c] : gm->getExistingSproutConditionMap())
        if (c.sproutId == sproutId)
            reasons.push_back("needs " + std::to_string(c.existingCount) + " of kind " +
                              std::to_string(c.targetSproutId) + " standing in the field");
    for (const auto& [id, c] : gm->getUnlockConditionMap())
        if (c.sproutId == sproutId)
            reasons.push_back("unlocked by pulling kind " + std::to_string(c.targetSproutId) + " " +
                              std::to_string(c.pickCount) + " times");
    const auto weights = gm->getRelativeFrequencyMap().find(sproutId);
    bool weighted = false;
    // One positive weight at any grade from 1 to the reached one is enough. A kind without a
    // weight entry counts as not weighted.
    for (int g = 1; g <= grade && weights != gm->getRelativeFrequencyMap().end(); ++g)
        weighted = weighted || weights->second.getGrade(g) > 0;
    if (!weighted) reasons.push_back("no lottery weight at grades 1 to " + std::to_string(grade));
    if (reasons.empty()) reasons.push_back("within reach, but not drawn in the days simulated");
    std::string text;
    for (const auto& r : reasons) text += (text.empty() ? "" : "; ") + r;
    return text;
}

// Spends the player's yen as every model does: the next grade first, then research, cheapest first.
int spendYen() {
    using VDUtil::LaboUtil;
    // Counts research purchases only; grade upgrades show up in the laboratory grade.
    int researched = 0;
    // The purchase happens in the condition, so the body is empty. It repeats until no upgrade is
    // possible or one does not go through.
    while (LaboUtil::canUpgradeLabo() && LaboUtil::upgradeLabo() == LaboUtil::kPurchase::kDone) {
    }
    // A purchase can change the yen and the next price, so the candidates are searched again after
    // each one. With prices 300, 120 and 120 the first 120 in map order wins, because only a lower
    // price replaces the best.
    for (;;) {
        int best = -1;
        uint64_t bestPrice = 0;
        for (const auto& [sproutId, record] : GameManager::getInstance()->getUserSproutMap()) {
            if (!LaboUtil::canSatisfyRankUpConditionPickCount(sproutId) ||
                !LaboUtil::canSatisfyRankUpConditionPrice(sproutId))
                continue;
            uint64_t price = 0;
            int pickCount = 0;
            if (!LaboUtil::getNextRankUpCondition(sproutId, &price, &pickCount)) continue;
            if (best < 0 || price < bestPrice) {
                best = sproutId;
                bestPrice = price;
            }
        }
        // Stopping on a failed purchase also keeps the loop from choosing the same kind forever.
        if (best < 0 || LaboUtil::researchSprout(best) != LaboUtil::kPurchase::kDone) return researched;
        ++researched;
    }
}

// One player for a whole run. Each session is open(), play(), close(), in that order. The model
// and the result are held by reference and must outlive it.
class Player {
public:
    Player(const PlayerModel& model, Result& result) : m_model(model), m_result(result) {}

    void open(int day) {
        m_day = day;
        // The field is created at the first opening, when the game data is loaded, and kept for
        // later sessions. Those have to make up for the time the clock skipped while the game was
        // closed.
        if (!m_field) {
            m_field = std::make_unique<Field>();
        } else {
            VDUtil::TimeUtil::verifyTime();
            m_field->catchUpAbsence();
        }
        m_field->flushDelayed();
        // The moisture is read after the catch-up, so drying during the absence counts. Level 2 or
        // lower starts a watering visit, which everySecond() ends.
        if (m_model.spray == PlayerModel::kSpray::kWhenDry && GameManager::getInstance()->getMoistLevel() <= 2)
            m_wateringVisit = true;
    }

    void play(double minutes) {
        // 20 minutes make 20 × 60 × 30 = 36000 frames.
        const long frames = std::lround(minutes * 60.0 * kFramesPerSecond);
        // An interval of 0 would give a modulo by zero, so it becomes 1, a look at every frame; 2
        // seconds become 60 frames.
        const long pullEvery = std::max(1L, std::lround(m_model.pullIntervalSeconds * kFramesPerSecond));
        for (long f = 0; f < frames; ++f) {
            m_field->update(static_cast<float>(kFrame));
            engine::WallClock::advance(kFrame);
            // The first look comes after a full interval, whereas everySecond() already runs on
            // the session's first frame.
            if ((f + 1) % pullEvery == 0) pullRipe();
            if (f % kFramesPerSecond == 0) everySecond();
        }
    }

    // Leaving the game: what going to the background does (the day's video allowance, the save).
    void close() {
        GameManager* gm = GameManager::getInstance();
        // Comes before the save, so that what it changes can be saved with the rest.
        gm->recoverVideoCountIfPossible();
        gm->saveData();
        m_wateringVisit = false;
    }

    // Reading also resets the counter, so a session's researches are not added twice.
    int takeResearched() { return std::exchange(m_researched, 0); }
    int takeVideos() { return std::exchange(m_videos, 0); }

private:
    // Front holes first (they stand before the ones behind them), as a finger on the screen reaches them.
    void pullRipe() {
        for (int hole = m_field->getHoleCount() - 1; hole >= 0; --hole) {
            if (!m_field->touchHole(hole)) continue;
            const Field::PullResult pulled = m_field->pull(hole);
            if (!pulled.pulled) continue;
            record(pulled);
        }
        // Touches are held until the whole sweep is done, then released together.
        m_field->releaseTouches();
        m_field->getPendingNewSprouts().clear();  // the new-sprout cards a player closes
    }

    void record(const Field::PullResult& pulled) {
        // Hours count from the start of the run, not from midnight of the day: 5400 seconds give
        // 1.5 and go into entry 1.
        const double hours = (engine::WallClock::now() - m_start) / 3600.0;
        const auto hour = static_cast<std::size_t>(std::max(0.0, hours));
        // The vector is sized for the planned days, but a session running past the last midnight
        // needs further entries.
        if (m_result.yenPerHour.size() <= hour) m_result.yenPerHour.resize(hour + 1, 0);
        m_result.yenPerHour[hour] += pulled.price;
        m_result.totalEarned += pulled.price;
        ++m_result.totalPulls;
        ++m_result.pullsByKind[pulled.sproutId];
        // emplace() leaves an existing entry alone, so the day of the first pull is kept.
        m_result.firstFoundDay.emplace(pulled.sproutId, m_day);
        ++m_pullsToday;
    }

    void everySecond() {
        GameManager* gm = GameManager::getInstance();
        Moist& moist = m_field->getMoist();
        const bool wettest = moist.getLevel() >= 5 && moist.getPercent() >= 100.0f;
        Spray& spray = m_field->getSpray();
        // At most one video per second, and before the spraying below, which reads the spray count
        // again and can use a reward at once.
        if (spray.getCount() == 0 && m_model.watchesVideos && gm->getAvailableVideoCount() > 0) {
            m_field->grantVideoReward();
            ++m_videos;
        }
        const bool wantsWater = m_model.spray == PlayerModel::kSpray::kKeepItWet ||
                                (m_model.spray == PlayerModel::kSpray::kWhenDry && m_wateringVisit);
        if (wantsWater && !wettest && spray.getCount() > 0) m_field->fireSpray();
        // The visit ends at level 5 or when the sprays run out, and the next one needs a dry field
        // at a later opening. This is what separates kWhenDry from keeping the field wet.
        if (m_wateringVisit && (moist.getLevel() >= 5 || spray.getCount() == 0)) m_wateringVisit = false;
        if (m_model.spendsYen) m_researched += spendYen();
        auto& medals = MedalManager::getInstance()->getAcquiredMedalQueue();
        // The queue is emptied after counting, so that each medal counts once.
        m_result.medals += static_cast<int>(medals.size());
        medals.clear();
    }

public:
    // Must be set before play(), because the hourly yen is placed relative to it.
    double m_start = 0.0;
    int m_pullsToday = 0;

private:
    const PlayerModel& m_model;
    Result& m_result;
    std::unique_ptr<Field> m_field;
    int m_day = 0;
    int m_researched = 0;
    int m_videos = 0;
    bool m_wateringVisit = false;
};

// Ranks 1, 2 and 3 give 2.0. Records without a pull are left out, and with nothing found the mean
// is 0.
double meanRankOfFound() {
    double sum = 0.0;
    int found = 0;
    for (const auto& [sproutId, record] : GameManager::getInstance()->getUserSproutMap()) {
        if (record.count <= 0) continue;
        sum += record.rank;
        ++found;
    }
    return found == 0 ? 0.0 : sum / found;
}

}  // namespace

double defaultStartEpoch() {
    std::tm start{};
    start.tm_year = 2027 - 1900;
    start.tm_mon = 0;
    start.tm_mday = 4;
    // A negative value lets mktime() work out whether daylight saving time applies. The result is
    // local midnight, so it depends on the machine's time zone.
    start.tm_isdst = -1;
    return static_cast<double>(std::mktime(&start));
}

bool runSimulation(const Catalogue& catalogue, const PlayerModel& model, const Options& options, Result& result,
                   std::string& error) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double start = options.startEpoch > 0.0 ? options.startEpoch : defaultStartEpoch();
    // Clock and seed are set before the game loads, so that its start already runs on simulated
    // time and the chosen seed.
    engine::WallClock::setFixed(start);
    engine::Random::seed(options.seed);
    const std::string runDir = (std::filesystem::path(options.workDir) / ("run-" + model.name)).string();
    if (options.fromSave.empty() ? !catalogue.startGame(runDir, error)
                                 : !Catalogue::continueGame(options.fromSave, runDir, error))
        return false;

    result = Result{};
    result.model = model.name;
    result.catalogue = catalogue.getName();
    result.days = options.days;
    result.yenPerHour.assign(static_cast<std::size_t>(options.days) * 24, 0);

    GameManager* gm = GameManager::getInstance();
    Player player(model, result);
    player.m_start = start;
    int researched = 0;
    // The fever count is a running total and a continued save may bring some along, so each day is
    // measured as a difference.
    int feversBefore = gm->getFeverCount();
    for (int day = 0; day < options.days; ++day) {
        int videos = 0;
        for (const PlayerModel::Session& session : model.sessions) {
            const double open = start + day * 86400.0 + session.startHour * 3600.0;
            // Day 2 at 12.5 hours is 172800 + 45000 = 217800 seconds after the start. The clock
            // does not go back if the previous session ran over, so sessions should be listed in
            // ascending order.
            engine::WallClock::advance(std::max(0.0, open - engine::WallClock::now()));
            player.open(day);
            player.play(session.minutes);
            player.close();
            researched += player.takeResearched();
            videos += player.takeVideos();
        }
        // Stops one second before midnight, so the snapshot still belongs to this day.
        engine::WallClock::advance(std::max(0.0, start + (day + 1) * 86400.0 - 1.0 - engine::WallClock::now()));
        Result::Day d;
        d.day = day;
        d.grade = gm->getLaboratoryGrade();
        d.meanRank = meanRankOfFound();
        // A total since the start of the run, unlike the pulls, videos and fevers, which are per
        // day.
        d.researched = researched;
        d.completion = BookScene::computeCompletionRate();
        d.fevers = gm->getFeverCount() - feversBefore;
        feversBefore = gm->getFeverCount();
        d.pulls = std::exchange(player.m_pullsToday, 0);
        d.videos = videos;
        d.yen = gm->getYen();
        result.daily.push_back(d);
        // Each mark keeps the first day it was reached, even if the rate falls later; a negative
        // value means not yet.
        for (std::size_t i = 0; i < kCompletionMarks.size(); ++i)
            if (result.completionDay[i] < 0 && d.completion >= kCompletionMarks[i]) result.completionDay[i] = day;
    }
    const int grade = gm->getLaboratoryGrade();
    for (const auto& [sproutId, base] : gm->getBaseMap()) {
        // Kinds outside the completion rate are not expected to be found, so they need no
        // explanation.
        if (base.notIncludeCompRate || result.firstFoundDay.count(sproutId)) continue;
        result.neverFound[sproutId] = describeBlocker(sproutId, grade);
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    engine::WallClock::useSystem();
    return true;
}

}  // namespace simulate
