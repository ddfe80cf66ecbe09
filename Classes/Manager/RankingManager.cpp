#include "Manager/RankingManager.h"

#include <charconv>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Manager/GameManager.h"
#include "engine/Log.h"
#include "native/LobiNativeBridge.h"
#include "util/MasterValues.h"
#include "util/GameUtil.h"
#include "util/RankingUtil.h"
#include "util/TimeUtil.h"
#include "util/NumberUtil.h"

using VDUtil::TimeUtil;
using json = nlohmann::json;

namespace {

// Null for an id the master data lacks, which callers test before use. The pointer refers into
// GameManager's map and is not owned by the caller.
const MasterRecords::Ranking* findRanking(int rankingId) {
    auto& rankings = GameManager::getInstance()->getRankingMap();
    const auto it = rankings.find(rankingId);
    return it == rankings.end() ? nullptr : &it->second;
}

bool inPeriod(const std::string& from, const std::string& to) { return TimeUtil::isDuringTheMasterTerm(from, to); }

// The player's row of an event to read: the saved one, or one made from the first values on first sight (and kept
// with the next save, as an event's row always was).
const UserRecords::UserRanking& userRanking(int rankingId) {
    auto& rankings = GameManager::getInstance()->getUserRankingMap();
    if (const auto found = rankings.find(rankingId); found != rankings.end()) return found->second;
    return rankings.edit(rankingId);
}

// The player's row of an event to change, marked for the save.
UserRecords::UserRanking& editRanking(int rankingId) {
    return GameManager::getInstance()->getUserRankingMap().edit(rankingId);
}

// The service writes numbers as JSON strings of decimal integers; a plain JSON integer is taken too.
std::optional<int> intMember(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int>();
    if (!it->is_string()) return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    int value = 0;
    // The whole text has to be consumed: "12" gives 12, while "12a", " 12", "+12", an empty text
    // or a number too large for int gives nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// No conversion is made: a number under the key counts as missing, so an id written as a plain
// number does not match.
std::optional<std::string> stringMember(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The "id" of the object under "ranking", or nothing.
std::optional<std::string> rankingIdOf(const json& object) {
    const auto ranking = object.find("ranking");
    if (ranking == object.end() || !ranking->is_object()) return std::nullopt;
    return stringMember(*ranking, "id");
}

// A place at the service: a rank from 1, a score from 0, a name. The name is outside text: it is cleaned by the
// ranking-name rules (`renamed` is set when that changed it).
std::optional<RankingManager::RankingList> orderOf(const json& order, bool* renamed = nullptr) {
    // One bad field refuses the whole place: rank "1" with score "0" passes, rank "0" or score
    // "-1" does not. `renamed` is only ever set to true, so a caller can pass one flag through
    // many rows and log once.
    if (!order.is_object()) return std::nullopt;
    const auto rank = intMember(order, "rank");
    const auto score = intMember(order, "score");
    const auto name = stringMember(order, "name");
    if (!rank || !score || !name || *rank <= 0 || *score < 0) return std::nullopt;
    std::string clean = VDUtil::RankingUtil::cleanRankingName(*name, VDUtil::RankingUtil::kMaxServiceNameUnits);
    if (renamed && clean != *name) *renamed = true;
    return RankingManager::RankingList{*rank, std::move(clean), *score};
}

// The service's clock in an answer: "now", whole seconds since the epoch as a string of digits (a JSON integer is
// taken too), between 1970 and 9999; nothing otherwise.
std::optional<long> serviceNowOf(const json& answer) {
    const auto it = answer.find("now");
    if (it == answer.end()) return std::nullopt;
    long long value = -1;
    if (it->is_number_integer()) {
        value = it->get<long long>();
    } else if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (value <= 0 || value > 253402300799LL) return std::nullopt;
    return static_cast<long>(value);
}

// Every answer is read here first: a JSON object, whose clock (when it carries a valid one) the device-clock check
// keeps as the last time the service vouched for.
std::optional<json> parseAnswer(const std::string& text, const char* what) {
    json answer = json::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        engine::Log::warning("%s: the ranking service's answer is not a JSON object; ignored", what);
        return std::nullopt;
    }
    if (const auto now = serviceNowOf(answer)) TimeUtil::noteServerTime(*now);
    return answer;
}

RankingManager::kEventPhase phaseOf(const json& object) {
    const auto phase = stringMember(object, "phase");
    return phase ? RankingManager::phaseFromText(*phase) : RankingManager::kPhaseUnknown;
}

long eventTime(const std::string& text) { return TimeUtil::convertDate(TimeUtil::applyTimezone(text)); }

}  // namespace

RankingManager* RankingManager::m_mySingleton = nullptr;

RankingManager* RankingManager::getInstance() {
    if (m_mySingleton == nullptr) m_mySingleton = new RankingManager();
    return m_mySingleton;
}

// Clears the cached list alone; counts and awards in the user records stay.
void RankingManager::reset() { lastRankingList.clear(); }

RankingManager::kEventPhase RankingManager::phaseFromText(const std::string& text) {
    if (text == "upcoming") return kPhaseUpcoming;
    if (text == "running") return kPhaseRunning;
    if (text == "results") return kPhaseResults;
    if (text == "over") return kPhaseOver;
    return kPhaseUnknown;
}

std::string RankingManager::describeEvents() const {
    json events = json::array();
    for (const auto& [id, ranking] : GameManager::getInstance()->getRankingMap()) {
        (void)id;
        events.push_back({{"id", ranking.lobiId},
                          {"start", eventTime(ranking.start)},
                          {"end", eventTime(ranking.end)},
                          {"resultsEnd", eventTime(ranking.afterRankingEnd)}});
    }
    return json{{"events", events}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

void RankingManager::tellServiceTheEvents() { NativeExt::LobiNativeBridge::setRankingEvents(describeEvents()); }

int RankingManager::getActiveRankingId() const {
    for (const auto& [id, ranking] : GameManager::getInstance()->getRankingMap()) {
        if (inPeriod(ranking.start, ranking.end) && canSatisfyVersion(id)) return id;
    }
    return -1;
}

int RankingManager::getAfterTermRankingId() const {
    for (const auto& [id, ranking] : GameManager::getInstance()->getRankingMap()) {
        if (inPeriod(ranking.afterRankingStart, ranking.afterRankingEnd) && canSatisfyVersion(id)) {
            return id;
        }
    }
    return -1;
}

// A running event takes precedence: if one event is in its after-event period while another runs,
// the mode is running.
int RankingManager::getCurrentMode() const {
    if (getActiveRankingId() != -1) return kRankingRunning;
    if (getAfterTermRankingId() != -1) return kRankingAfterTerm;
    return kRankingNone;
}

// Needs the right sprout, a trusted clock and the event period together. The version condition is
// not asked here, unlike in getActiveRankingId.
bool RankingManager::canSatisfyRankingSproutCondition(int rankingId, int sproutId) const {
    const auto* ranking = findRanking(rankingId);
    return ranking != nullptr && ranking->sproutId == sproutId && TimeUtil::isConsistedWithTheTime() &&
           inPeriod(ranking->start, ranking->end);
}

// The clock is not tested here because sendRanking tests it once before its loop; another caller
// has to do so itself.
bool RankingManager::canSatisfyRankingSendCondition(int rankingId) const {
    const auto* ranking = findRanking(rankingId);
    return ranking != nullptr && inPeriod(ranking->start, ranking->end);
}

int RankingManager::getShownRankingId() const {
    switch (getCurrentMode()) {
        case kRankingRunning: return getActiveRankingId();
        case kRankingAfterTerm: return getAfterTermRankingId();
        default: return -1;
    }
}

bool RankingManager::canSatisfyVersion(int rankingId) {
    GameManager* gm = GameManager::getInstance();
    auto& rankings = gm->getRankingMap();
    const auto it = rankings.find(rankingId);
    if (it == rankings.end()) return false;
    return VDUtil::GameUtil::isValidVersion(it->second.androidVersion, gm->getAppVersion());
}

void RankingManager::addRankingPickCount(int sproutId) {
    GameManager* gm = GameManager::getInstance();
    std::vector<int> ids;
    for (const auto& [id, ranking] : gm->getRankingMap()) ids.push_back(id);
    for (const int id : ids) {
        if (!canSatisfyRankingSproutCondition(id, sproutId)) continue;
        auto& record = editRanking(id);
        record.setRankingPickCount(record.getRankingPickCount() + 1);
        const auto* ranking = findRanking(id);
        const long end = TimeUtil::convertMasterDate(ranking->end);
        if (end - TimeUtil::getNow() <=
            VDUtil::NumberUtil::toInteger<long>(VDUtil::MasterValues::parameter("rankingInterval"))) {
            sendRanking();
        }
    }
}

void RankingManager::sendRanking(std::function<void()> callback) {
    // The caller goes on once (the main scene leaves its loading overlay): with several events sent, whichever
    // answer comes first completes the send and later ones find the callback spent.
    auto done = std::make_shared<std::function<void()>>(std::move(callback));
    const auto finish = [done] {
        if (!*done) return;
        const std::function<void()> call = std::move(*done);
        *done = nullptr;
        call();
    };
    if (!TimeUtil::isConsistedWithTheTime()) {
        finish();
        return;
    }
    GameManager* gm = GameManager::getInstance();
    tellServiceTheEvents();
    std::vector<int> ids;
    for (const auto& [id, ranking] : gm->getRankingMap()) ids.push_back(id);
    bool sent = false;
    for (const int id : ids) {
        if (!canSatisfyRankingSendCondition(id)) continue;
        auto& record = userRanking(id);
        const int score = record.getRankingPickCount();
        if (score < 0) continue;
        sent = true;
        NativeExt::LobiNativeBridge::sendRanking(findRanking(id)->lobiId, score, [finish](const std::string& text) {
            // The answer is read for the service's clock only; an empty or foreign one is no fault here.
            if (!text.empty()) parseAnswer(text, "sendRanking");
            finish();
        });
    }
    if (!sent) finish();
}

void RankingManager::getRank(int rankingId, RankCallback callback) { askPlace(rankingId, false, std::move(callback)); }

void RankingManager::getResult(int rankingId, RankCallback callback) { askPlace(rankingId, true, std::move(callback)); }

void RankingManager::askPlace(int rankingId, bool forResult, RankCallback callback) {
    const auto* ranking = findRanking(rankingId);
    if (ranking == nullptr) {
        engine::Log::warning("getRank: no ranking event %d", rankingId);
        return;
    }
    const std::string lobiId = ranking->lobiId;
    tellServiceTheEvents();
    NativeExt::LobiNativeBridge::getRankingList([lobiId, forResult,
                                                 callback = std::move(callback)](const std::string& text) {
        const auto answer = parseAnswer(text, "getRankingList");
        if (!answer) return;
        const auto rankings = answer->find("rankings");
        if (rankings == answer->end() || !rankings->is_array()) {
            engine::Log::warning("getRankingList: the answer has no \"rankings\" array; ignored");
            return;
        }
        for (const auto& element : *rankings) {
            if (!element.is_object() || rankingIdOf(element) != lobiId) continue;
            // A result is the service's to give: only once its clock has the event in its results period.
            if (forResult && phaseOf(element) != kPhaseResults) {
                const auto phase = stringMember(element, "phase");
                engine::Log::info("getRankingList: event \"%s\" is %s by the ranking service's clock; no result yet",
                                  lobiId.c_str(),
                                  phase && phaseFromText(*phase) != kPhaseUnknown ? phase->c_str() : "without a phase");
                return;
            }
            const auto order = element.find("order");
            // An empty order: the player has no place in this ranking yet.
            if (order == element.end() || order->empty()) continue;
            bool renamed = false;
            const auto place = orderOf(*order, &renamed);
            if (!place) {
                engine::Log::warning("getRankingList: malformed order for ranking \"%s\"; ignored", lobiId.c_str());
                continue;
            }
            if (renamed) engine::Log::info("getRankingList: the player's name was cleaned of what a name cannot show");
            // One place per ranking: a repeated entry is not a second answer.
            if (callback) callback(place->rank, place->name, place->score);
            return;
        }
    });
}

void RankingManager::getRankingList(int rankingId, ListCallback callback) {
    const auto* ranking = findRanking(rankingId);
    if (ranking == nullptr) {
        engine::Log::warning("getRankingList: no ranking event %d", rankingId);
        return;
    }
    const std::string lobiId = ranking->lobiId;
    tellServiceTheEvents();
    NativeExt::LobiNativeBridge::getRankingDetail(
        lobiId, ranking->getRankingListLimit, [this, lobiId, callback = std::move(callback)](const std::string& text) {
            const auto answer = parseAnswer(text, "getRankingDetail");
            if (!answer) return;
            if (rankingIdOf(*answer) != lobiId) {
                engine::Log::info("getRankingDetail: answer for another ranking; ignored");
                return;
            }
            const auto orders = answer->find("orders");
            if (orders == answer->end() || !orders->is_array()) {
                engine::Log::warning("getRankingDetail: the answer has no \"orders\" array; ignored");
                return;
            }
            // Checked whole before anything is kept, so a bad row leaves the last list as it was.
            std::vector<RankingList> rows;
            bool renamed = false;
            for (const auto& element : *orders) {
                const auto row = orderOf(element, &renamed);
                if (!row) {
                    engine::Log::warning("getRankingDetail: malformed row in \"orders\"; answer ignored");
                    return;
                }
                rows.push_back(*row);
            }
            if (renamed) engine::Log::info("getRankingDetail: names were cleaned of what a name cannot show");
            for (size_t i = 0; i < rows.size(); ++i) lastRankingList[static_cast<int>(i)] = rows[i];
            if (callback) callback(lastRankingList);
        });
}

// The limits are inclusive and tried from the best grade down. With limits 1, 10, 100 and 1000,
// rank 10 gives 2, rank 500 gives 4 and rank 1001 gives 5. A fourth limit of 0 means no lower
// bound, so rank 1001 then gives 4. An unknown event gives 5.
int RankingManager::getRankingTrophy(int rankingId, int order) const {
    const auto* ranking = findRanking(rankingId);
    if (ranking == nullptr) return 5;
    if (order <= ranking->getTrophyRanking1) return 1;
    if (order <= ranking->getTrophyRanking2) return 2;
    if (order <= ranking->getTrophyRanking3) return 3;
    if (ranking->getTrophyRanking4 > 0 && order > ranking->getTrophyRanking4) return 5;
    return 4;
}

void RankingManager::awardPrize(int rankingId, int order) {
    auto& record = editRanking(rankingId);
    record.hasAwarded = true;
    record.rankingOrder = order;
    record.rankingGrade = getRankingTrophy(rankingId, order);
    GameManager::getInstance()->saveSoon("a trophy");
}

bool RankingManager::applyServiceScore(int rankingId, int serviceScore) {
    if (serviceScore <= userRanking(rankingId).getRankingPickCount()) return false;
    editRanking(rankingId).setRankingPickCount(serviceScore);
    return true;
}

bool RankingManager::markSeen(int rankingId) {
    if (userRanking(rankingId).hasSeen) return false;
    editRanking(rankingId).hasSeen = true;
    return true;
}

// An unknown event is shown as 0 seconds left. After the end the difference is negative and is
// passed on as it is.
std::string RankingManager::getRemainingTime(int rankingId) const {
    const auto* ranking = findRanking(rankingId);
    if (ranking == nullptr) return TimeUtil::getRemainingTimeMessage(0);
    const long end = TimeUtil::convertDate(TimeUtil::applyTimezone(ranking->end));
    return TimeUtil::getRemainingTimeMessage(end - TimeUtil::getNow());
}

void RankingManager::presentRanking() { NativeExt::LobiNativeBridge::presentRanking(); }

void RankingManager::updateUserName(const std::string& name) { NativeExt::LobiNativeBridge::updateUserName(name); }
