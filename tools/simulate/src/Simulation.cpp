#include "Simulation.h"

#include "GameApplication.h"

#include "Manager/GameManager.h"
#include "Manager/GameRules.h"
#include "Manager/MedalManager.h"
#include "rules/Field.h"
#include "scene/BookScene.h"
#include "Manager/LaboUtil.h"
#include "util/MasterValues.h"
#include "Manager/SproutUtil.h"
#include "util/TimeUtil.h"
#include "HostMethods.h"
#include "popup/PopupShare.h"

#include "engine/Clock.h"
#include "engine/HostBridge.h"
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

// What keeps a kind out of reach, from the catalogue's conditions, for a player who reached `grade`. A kind bound
// to a date, a time of day, a device state or the kinds standing in the field is drawn by that condition, not by
// the grade's weights, so only a kind with none of them is kept away by having no weight.
std::string describeBlocker(int sproutId, int grade) {
    GameManager* gm = GameManager::getInstance();
    std::vector<std::string> reasons;
    const auto& base = gm->getBaseMap().at(sproutId);
    if (base.minLaboratoryGrade > grade)
        reasons.push_back("needs laboratory grade " + std::to_string(base.minLaboratoryGrade) + " (reached " +
                          std::to_string(grade) + ")");
    if (!VDUtil::SproutUtil::canSatisfyVersion(sproutId)) reasons.push_back("needs app version " + base.androidVersion);
    bool bound = false;
    for (const auto& [id, c] : gm->getDeviceConditionMap())
        if (c.sproutId == sproutId) {
            reasons.push_back("needs the device state " + c.deviceConditionId);
            bound = true;
        }
    for (const auto& [id, c] : gm->getTimeConditionMap())
        if (c.sproutId == sproutId) {
            reasons.push_back("only from " + c.start + " to " + c.end + " of a day");
            bound = true;
        }
    for (const auto& [id, c] : gm->getDateConditionMap())
        if (c.sproutId == sproutId) {
            reasons.push_back("only from " + c.start + " to " + c.end);
            bound = true;
        }
    for (const auto& [id, c] : gm->getExistingSproutConditionMap())
        if (c.sproutId == sproutId) {
            reasons.push_back("needs " + std::to_string(c.existingCount) + " of kind " +
                              std::to_string(c.targetSproutId) + " standing in the field");
            bound = true;
        }
    for (const auto& [id, c] : gm->getUnlockConditionMap())
        if (c.sproutId == sproutId)
            reasons.push_back("unlocked by pulling kind " + std::to_string(c.targetSproutId) + " " +
                              std::to_string(c.pickCount) + " times");
    if (!bound) {
        const auto weights = gm->getRelativeFrequencyMap().find(sproutId);
        bool weighted = false;
        for (int g = 1; g <= grade && weights != gm->getRelativeFrequencyMap().end(); ++g)
            weighted = weighted || weights->second.getGrade(g) > 0;
        if (!weighted) reasons.push_back("no lottery weight at grades 1 to " + std::to_string(grade));
    }
    if (reasons.empty()) reasons.push_back("within reach, but not drawn in the days simulated");
    std::string text;
    for (const auto& r : reasons) text += (text.empty() ? "" : "; ") + r;
    return text;
}

// Why no player can ever find the kind on this catalogue; empty when one can. A kind bound to a condition (a date,
// a time of day, a device state, the field) can be drawn by it; any other needs a weight at some grade there is.
std::string unreachableReason(int sproutId) {
    GameManager* gm = GameManager::getInstance();
    const auto& base = gm->getBaseMap().at(sproutId);
    const int top = VDUtil::LaboUtil::getMaxLaboratoryGrade();
    if (!VDUtil::SproutUtil::canSatisfyVersion(sproutId)) return "needs app version " + base.androidVersion;
    if (base.minLaboratoryGrade > top)
        return "needs laboratory grade " + std::to_string(base.minLaboratoryGrade) + ", above the top grade " +
               std::to_string(top);
    auto boundTo = [sproutId](const auto& map) {
        for (const auto& [id, c] : map)
            if (c.sproutId == sproutId) return true;
        return false;
    };
    if (boundTo(gm->getDeviceConditionMap()) || boundTo(gm->getTimeConditionMap()) ||
        boundTo(gm->getDateConditionMap()) || boundTo(gm->getExistingSproutConditionMap()))
        return {};
    const auto weights = gm->getRelativeFrequencyMap().find(sproutId);
    for (int g = std::max(1, base.minLaboratoryGrade); g <= top && weights != gm->getRelativeFrequencyMap().end(); ++g)
        if (weights->second.getGrade(g) > 0) return {};
    return "no lottery weight at any grade it can grow at";
}

int cheapestResearch() {
    using VDUtil::LaboUtil;
    int best = -1;
    uint64_t bestPrice = 0;
    for (const auto& [sproutId, record] : GameManager::getInstance()->getUserSproutMap()) {
        const VDUtil::ResearchOffer offer = LaboUtil::researchOffer(sproutId);
        if (!offer.isOpen()) continue;
        if (best < 0 || offer.price < bestPrice) {
            best = sproutId;
            bestPrice = offer.price;
        }
    }
    return best;
}

// Whether anything is left to buy, ever: a grade above the player's, or a found kind that can still be researched.
bool anythingLeftToBuy() {
    GameManager* gm = GameManager::getInstance();
    using kState = VDUtil::ResearchOffer::kState;
    if (VDUtil::LaboUtil::gradeOffer().hasCost()) return true;
    for (const auto& [sproutId, record] : gm->getUserSproutMap()) {
        if (record.count > 0 && VDUtil::LaboUtil::researchOffer(sproutId).state >= kState::kNeedsHarvests) return true;
    }
    return false;
}

double localHourOf(double epoch) {
    const auto t = static_cast<std::time_t>(epoch);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_hour + local.tm_min / 60.0 + local.tm_sec / 3600.0;
}

// The phone of a model that asks for device states: the host methods the sensor bridge calls, answering from the
// model's hours at the simulated clock. Registered for the run, removed after it.
class ModelDevice {
public:
    explicit ModelDevice(const PlayerModel& model) : m_model(model) {
        if (model.device.empty()) return;
        auto in = [this](const char* state) {
            return m_model.inDeviceState(state, localHourOf(engine::WallClock::now()));
        };
        HostMethods::isDeviceReversed.registerBody([in](float) { return in("reversed"); });
        HostMethods::isDeviceShaked.registerBody([in](float) { return in("shaken"); });
        // Outside its states the phone gives no battery or brightness reading: an ordinary device.
        HostMethods::getBatteryLevel.registerBody([in]() {
            return in("battery-low") ? 0.05f : in("battery-full") ? 1.0f : -1.0f;
        });
        HostMethods::getBrightnessLevel.registerBody([in]() { return in("dark") ? 0.0f : -1.0f; });
        HostMethods::isNetworkNotReachable.registerBody([in]() { return in("offline"); });
        HostMethods::isSoundVolumeMax.registerBody([in]() { return in("volume-max"); });
        m_registered = true;
    }
    ~ModelDevice() {
        if (m_registered) engine::HostBridge::getInstance().unregisterAll();
    }
    ModelDevice(const ModelDevice&) = delete;
    ModelDevice& operator=(const ModelDevice&) = delete;

private:
    const PlayerModel& m_model;
    bool m_registered = false;
};

}  // namespace

void PlayerHand::sessionOpened(Field& field) {
    (void)field;
    m_framesToNextPull = 0;
    m_wateringVisit = m_model.spray == PlayerModel::kSpray::kWhenDry &&
                      GameManager::getInstance()->getMoistLevel() <= 2;
}

int PlayerHand::frontRipeHole(Field& field) {
    for (int hole = field.getHoleCount() - 1; hole >= 0; --hole)
        if (field.getSprout(hole).isTouchable()) return hole;
    return -1;
}

PlayerHand::Moves PlayerHand::afterFrame(long f, Field& field, int videosWatchedToday) {
    Moves moves;
    if (m_busyFrames > 0) {
        --m_busyFrames;
        return moves;
    }
    if (m_model.rhythmSeconds > 0.0) {
        if (m_framesToNextPull > 0) --m_framesToNextPull;
        if (m_framesToNextPull == 0) {
            moves.pullHole = frontRipeHole(field);
            if (moves.pullHole >= 0)
                m_framesToNextPull = std::max(1L, std::lround(m_model.rhythmSeconds * kFramesPerSecond));
        }
    } else if (f >= 0 && (f + 1) % std::max(1L, std::lround(m_model.pullIntervalSeconds * kFramesPerSecond)) == 0) {
        moves.pullAll = true;
    }
    if (f < 0 || f % kFramesPerSecond != 0) return moves;
    // Once a second: a video when out of sprays, a spray when the field wants one.
    GameManager* gm = GameManager::getInstance();
    Moist& moist = field.getMoist();
    Spray& spray = field.getSpray();
    const bool videosLeft = m_model.videosPerDay < 0 || videosWatchedToday < m_model.videosPerDay;
    const int sprays = spray.getCount();
    if (sprays == 0 && m_model.videosPerDay != 0 && videosLeft && gm->getAvailableVideoCount() > 0) {
        moves.watchVideo = true;
        m_busyFrames = std::lround(kVideoSeconds * kFramesPerSecond) - 1;
        m_secondMoves = true;
        return moves;
    }
    const bool wettest = moist.getLevel() >= 5 && moist.getPercent() >= 100.0f;
    const bool wantsWater = m_model.spray == PlayerModel::kSpray::kKeepItWet ||
                            (m_model.spray == PlayerModel::kSpray::kWhenDry && m_wateringVisit);
    moves.spray = wantsWater && !wettest && sprays > 0;
    m_secondMoves = true;
    return moves;
}

void PlayerHand::movesDone(Field& field) {
    // The watering visit ends once this second's spray has soaked the field or used the last spray.
    if (m_secondMoves && m_wateringVisit && (field.getMoist().getLevel() >= 5 || field.getSpray().getCount() == 0))
        m_wateringVisit = false;
    m_secondMoves = false;
}

namespace {

class Player {
public:
    Player(const PlayerModel& model, Result& result, double start)
        : m_model(model), m_result(result), m_start(start), m_hand(model) {}

    void open(int day) {
        if (day != m_day) m_videosToday = 0;
        m_day = day;
        if (!m_field) {
            newField();
        } else {
            // The return to the foreground; the holes' staggered catch-up runs in the frames that follow.
            VDUtil::TimeUtil::verifyTime();
            m_field->catchUpAbsence();
        }
        m_feversThisSession = 0;
        m_hand.sessionOpened(*m_field);
        if (m_sharesToday(day) < m_model.sharesPerDay) share();
    }

    void play(double minutes) {
        const long frames = std::lround(minutes * 60.0 * kFramesPerSecond);
        for (long f = 0; f < frames; ++f) playFrame(f);
    }

    // The end of a session: a model that spends goes to the laboratory when there is something to buy and comes
    // back to a new field scene; then the game goes to the background (the day's video allowance, the save).
    void close() {
        GameManager* gm = GameManager::getInstance();
        // Nobody leaves a fever running: the finger goes on until it is over (the header's buttons wait for it too).
        while (m_field->getFever().getState() != Fever::kFeverNone) playFrame(-1);
        if (m_model.spendsYen) spendYen();
        gm->recoverVideoCountIfPossible();
        gm->saveData();
        m_result.maxFeversInASession = std::max(m_result.maxFeversInASession, m_feversThisSession);
    }

    int takeResearched() { return std::exchange(m_researched, 0); }
    int takeVideos() { return std::exchange(m_videos, 0); }
    int takeShares() { return std::exchange(m_shares, 0); }
    int takeFevers() { return std::exchange(m_fevers, 0); }
    int takePulls() { return std::exchange(m_pullsToday, 0); }
    uint64_t takeEarned() { return std::exchange(m_earnedToday, 0); }

private:
    // One frame of the field and what the player does after it (frame `f` of the session; -1 past its end).
    void playFrame(long f) {
        m_field->update(static_cast<float>(kFrame));
        engine::WallClock::advance(kFrame);
        m_fieldSeconds += kFrame;
        countFever();
        const PlayerHand::Moves moves = m_hand.afterFrame(f, *m_field, m_videosToday);
        if (moves.pullHole >= 0) pull(moves.pullHole);
        if (moves.pullAll) pullEveryRipe();
        if (moves.watchVideo) {
            m_field->grantVideoReward();
            ++m_videos;
            ++m_videosToday;
        }
        if (moves.spray) m_field->fireSpray();
        m_hand.movesDone(*m_field);
        if (f >= 0 && f % kFramesPerSecond == 0) {
            auto& medals = MedalManager::getInstance()->getAcquiredMedalQueue();
            m_result.medals += static_cast<int>(medals.size());
            medals.clear();
        }
    }

    // A new field scene, as when the player comes back to the field: the holes catch up the time since the field
    // was left; their staggered growth runs in the frames that follow, as on the screen.
    void newField() {
        m_field.reset();
        m_field = std::make_unique<Field>(GameRules::context());
        m_feverState = Fever::kFeverNone;
        m_fieldSeconds = 0.0;
    }

    // The field hands over to the laboratory: the moment is kept for the catch-up on return, and the game is saved
    // when the field has been open for its minimum stay.
    void leaveField() {
        GameManager* gm = GameManager::getInstance();
        gm->setLastUpdateTime(static_cast<long>(VDUtil::TimeUtil::getNow()));
        if (m_fieldSeconds > VDUtil::MasterValues::parameter("mainSceneSaveDataTime")) gm->saveData();
    }

    int m_sharesToday(int day) const { return day == m_shareDay ? m_sharesOnShareDay : 0; }

    // The share popup on the field: the screenshot sent, the share's reward granted and the popup closed, which
    // lets a reserved fever start.
    void share() {
        PopupShare::grantShare(PopupShare::kShareModeMain);
        Fever::releaseReservedFever(GameRules::context());
        if (m_shareDay != m_day) {
            m_shareDay = m_day;
            m_sharesOnShareDay = 0;
        }
        ++m_sharesOnShareDay;
        ++m_shares;
    }

    void countFever() {
        const int state = m_field->getFever().getState();
        if (state == Fever::kFeverRunning && m_feverState != Fever::kFeverRunning) {
            ++m_fevers;
            ++m_feversThisSession;
        }
        m_feverState = state;
    }

    // The finger on the hole, dragged up, lifted.
    void pull(int hole) {
        if (!m_field->touchHole(hole)) return;
        const Field::PullResult pulled = m_field->pull(hole);
        m_field->releaseTouches();
        if (!pulled.pulled) return;
        record(pulled);
        m_field->getPendingNewSprouts().clear();  // the new-sprout cards a player closes
    }

    // Every ripe hole held by a finger of its own, front holes first, then all pulled.
    void pullEveryRipe() {
        for (int hole = m_field->getHoleCount() - 1; hole >= 0; --hole) {
            if (!m_field->touchHole(hole)) continue;
            const Field::PullResult pulled = m_field->pull(hole);
            if (!pulled.pulled) continue;
            record(pulled);
        }
        m_field->releaseTouches();
        m_field->getPendingNewSprouts().clear();
    }

    void record(const Field::PullResult& pulled) {
        const double hours = (engine::WallClock::now() - m_start) / 3600.0;
        const auto hour = static_cast<std::size_t>(std::max(0.0, hours));
        if (m_result.yenPerHour.size() <= hour) m_result.yenPerHour.resize(hour + 1, 0);
        m_result.yenPerHour[hour] += pulled.price;
        m_result.totalEarned += pulled.price;
        ++m_result.totalPulls;
        ++m_result.pullsByKind[pulled.sproutId];
        m_result.firstFoundDay.emplace(pulled.sproutId, m_day);
        ++m_pullsToday;
        m_earnedToday += pulled.price;
    }

    // The laboratory's purchases as its screens make them: each grade the yen pays for is one visit (a grade
    // bought, the laboratory hands back to the field), then one visit for research, cheapest first, and back.
    // Each visit lasts as long as the game's screens take, and back on the field the player looks at it a moment.
    void spendYen() {
        using VDUtil::LaboUtil;
        GameManager* gm = GameManager::getInstance();
        while (LaboUtil::canUpgradeLabo()) {
            leaveField();
            if (LaboUtil::upgradeLabo() != LaboUtil::kPurchase::kDone) break;
            m_result.grades.push_back({gm->getLaboratoryGrade(), m_day, localHourOf(engine::WallClock::now())});
            backToField(kGradeVisitSeconds);
        }
        if (cheapestResearch() < 0) return;
        leaveField();
        int researched = 0;
        for (int sproutId = cheapestResearch(); sproutId >= 0; sproutId = cheapestResearch()) {
            if (LaboUtil::researchSprout(sproutId) != LaboUtil::kPurchase::kDone) break;
            ++researched;
        }
        m_researched += researched;
        backToField(kResearchVisitSeconds + kSecondsPerResearch * researched);
    }

    // The laboratory hands back to a new field scene after `away` seconds; the player watches it grow for
    // kBackOnFieldSeconds.
    void backToField(double away) {
        engine::WallClock::advance(away);
        newField();
        const long frames = std::lround(kBackOnFieldSeconds * kFramesPerSecond);
        for (long f = 0; f < frames; ++f) {
            m_field->update(static_cast<float>(kFrame));
            engine::WallClock::advance(kFrame);
            m_fieldSeconds += kFrame;
            countFever();
        }
    }

    const PlayerModel& m_model;
    Result& m_result;
    const double m_start;
    PlayerHand m_hand;
    std::unique_ptr<Field> m_field;
    int m_day = -1;
    int m_researched = 0;
    int m_videos = 0;
    int m_videosToday = 0;
    int m_shares = 0;
    int m_shareDay = -1;
    int m_sharesOnShareDay = 0;
    int m_fevers = 0;
    int m_feversThisSession = 0;
    int m_feverState = Fever::kFeverNone;
    int m_pullsToday = 0;
    uint64_t m_earnedToday = 0;
    double m_fieldSeconds = 0.0;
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

std::map<int, int> rankingCounts() {
    std::map<int, int> counts;
    GameManager* gm = GameManager::getInstance();
    for (const auto& [id, ranking] : gm->getRankingMap()) {
        const auto it = gm->getUserRankingMap().find(id);
        counts[id] = it == gm->getUserRankingMap().end() ? 0 : it->second.getRankingPickCount();
    }
    return counts;
}

}  // namespace

int nextResearch() { return cheapestResearch(); }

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

int Result::totalFevers() const {
    int fevers = 0;
    for (const Day& d : daily) fevers += d.fevers;
    return fevers;
}

bool runSimulation(const Catalogue& catalogue, const PlayerModel& model, const Options& options, Result& result,
                   std::string& error) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double start = options.startEpoch > 0.0 ? options.startEpoch : defaultStartEpoch();
    engine::WallClock::setFixed(start);
    engine::Random::seed(options.seed);
    const std::string runDir = (std::filesystem::path(options.workDir) / ("run-" + model.name)).string();
    if (options.fromSave.empty() ? !catalogue.startGame(runDir, error)
                                 : !Catalogue::continueGame(options.fromSave, runDir, error))
        return false;

    result = Result{};
    result.model = model.name;
    result.description = model.describe();
    result.catalogue = catalogue.getName();
    result.seed = options.seed;
    result.days = options.days;
    result.playedMinutesPerDay = model.minutesPerDay();
    result.yenPerHour.assign(static_cast<std::size_t>(options.days) * 24, 0);

    GameManager* gm = GameManager::getInstance();
    const ModelDevice device(model);
    const std::map<int, int> countsBefore = rankingCounts();
    Player player(model, result, start);
    int researched = 0;
    for (int day = 0; day < options.days; ++day) {
        Result::Day d;
        for (const PlayerModel::Session& session : model.sessions) {
            const double open = start + day * 86400.0 + session.startHour * 3600.0;
            engine::WallClock::advance(std::max(0.0, open - engine::WallClock::now()));
            player.open(day);
            player.play(session.minutes);
            player.close();
            researched += player.takeResearched();
            d.videos += player.takeVideos();
            d.shares += player.takeShares();
        }
        engine::WallClock::advance(std::max(0.0, start + (day + 1) * 86400.0 - 1.0 - engine::WallClock::now()));
        d.day = day;
        d.grade = gm->getLaboratoryGrade();
        d.meanRank = meanRankOfFound();
        d.researched = researched;
        d.completion = BookScene::computeCompletionRate();
        d.fevers = player.takeFevers();
        d.pulls = player.takePulls();
        d.earned = player.takeEarned();
        d.yen = gm->getYen();
        result.daily.push_back(d);
        for (std::size_t i = 0; i < kCompletionMarks.size(); ++i)
            if (result.completionDay[i] < 0 && d.completion >= kCompletionMarks[i]) result.completionDay[i] = day;
        if (result.nothingLeftToBuyDay < 0 && model.spendsYen && !anythingLeftToBuy()) result.nothingLeftToBuyDay = day;
    }
    const int grade = gm->getLaboratoryGrade();
    for (const auto& [sproutId, base] : gm->getBaseMap()) {
        if (base.notIncludeCompRate || result.firstFoundDay.count(sproutId)) continue;
        result.neverFound[sproutId] = describeBlocker(sproutId, grade);
        if (std::string why = unreachableReason(sproutId); !why.empty()) result.unreachable[sproutId] = why;
    }
    for (const auto& [id, count] : rankingCounts()) {
        const int gained = count - countsBefore.at(id);
        if (gained > 0) result.eventScores[id] = gained;
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    engine::WallClock::useSystem();
    return true;
}

}  // namespace simulate
