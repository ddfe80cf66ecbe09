// The master-data rules of the game's own tables: the version row, the moisture levels, the laboratory's grades,
// the parameters, words and tutorial steps the game looks up, the medals and their rules; and what every table
// keeps: one row per id, and a range for every numeric column no other rule has judged.
#include "master/MasterRulesChecker.h"

#include "database/DatabaseSchema.h"
#include "master/GameKeys.h"
#include "util/NumberUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace MasterRules::detail {

void Checker::collectKeys() {
    referencedRows("base", [&](const Table& t, const Row& row) {
        if (auto id = integer(t, row, "sproutId")) m_sprouts.insert(*id);
    });
    referencedRows("laboratory", [&](const Table&, const Row&) { ++m_gradeCount; });
    referencedRows("installedApplication",
                   [&](const Table& t, const Row& row) { m_applications.insert(t.field(row, "key")); });
    referencedRows("unlockCondition", [&](const Table& t, const Row& row) {
        if (auto id = integer(t, row, "sproutId")) m_unlockable.insert(*id);
    });
}

void Checker::checkVersion() {
    const Table* t = judged("version");
    if (!t) return;
    if (t->getRows().size() != 1) fault(*t, 0, "", kFamily::kBadValue, "the version table holds exactly one row");
    for (const auto& row : t->getRows()) {
        if (auto id = integer(*t, row, "id"); id && *id != 0)
            fault(*t, row.line, "id", kFamily::kBadValue, "the version row has id 0");
        for (const char* c : {"game", "sprout", "sproutEvent"})
            requireRange(*t, row, c, 0, static_cast<double>(DatabaseSchema::kLargestVersion),
                         "the game keeps versions as 32-bit integers");
        requireFlag(*t, row, "everyTimeUpdate");
    }
}

void Checker::checkHumidity() {
    if (!judged("humidity")) return;
    std::set<long long> levels;
    rows("humidity", [&](const Table& t, const Row& row) {
        auto id = integer(t, row, "id");
        if (id) levels.insert(*id);
        if (id && (*id < 1 || *id > 5))
            fault(t, row.line, "id", kFamily::kBadValue, "moisture levels are 1 to 5, found " + std::to_string(*id));
        requireRange(t, row, "runTime", 1000, kLargestCount,
                     "milliseconds a full level lasts; below 1000 divides by zero");
        requireCount(t, row, "water");
        requireText(t, row, "name");
    });
    for (int level = 1; level <= 5; ++level)
        if (!levels.count(level))
            fault("humidity", 0, "id", kFamily::kMissingKey, "moisture level " + std::to_string(level) + " has no row");
}

void Checker::checkLaboratory() {
    if (!judged("laboratory")) return;
    std::set<long long> grades;
    rows("laboratory", [&](const Table& t, const Row& row) {
        if (auto id = integer(t, row, "id")) grades.insert(*id);
        requireMoney(t, row, "cost");
        requireMoney(t, row, "baseSellingPrice");
        requireFlag(t, row, "secret");
        requireText(t, row, "name");
    });
    if (m_gradeCount > 14)
        fault("laboratory", 0, "id", kFamily::kBadValue,
              "the lottery weighs 14 grades at most, found " + std::to_string(m_gradeCount));
    for (int g = 1; g <= m_gradeCount; ++g)
        if (!grades.count(g))
            fault("laboratory", 0, "id", kFamily::kMissingKey,
                  "grades run 1 to " + std::to_string(m_gradeCount) + " without gaps; grade " + std::to_string(g) +
                      " has no row");
}

void Checker::checkParameters() {
    if (!judged("parameter")) return;
    requireUniqueKey<std::string>("parameter", "key", &Checker::textKey);
    rows("parameter", [&](const Table& t, const Row& row) {
        const std::string& key = t.field(row, "key");
        if (auto v = real(t, row, "value")) m_parameters[key] = {*v, row.line};
    });
    for (auto key : GameKeys::kParameterKeys)
        if (!m_parameters.count(std::string(key)) && !hasKeyWithBadValue("parameter", std::string(key)))
            fault("parameter", 0, "key", kFamily::kMissingKey, "the game reads parameter " + quoted(std::string(key)));
    const Table& t = *table("parameter");
    auto check = [&](const std::string& key, double low, double high, const std::string& why) {
        auto it = m_parameters.find(key);
        if (it == m_parameters.end()) return;
        double v = it->second.first;
        if (v < low || v > high)
            fault(t, it->second.second, "value", kFamily::kBadValue, key + " = " + trimNumber(v) + ": " + why);
    };
    check("maxFarmCount", 1, 17, "the field has 17 holes");
    check("sprayRecoveryInterval", 1000, kLargestCount, "milliseconds per spray; below 1000 divides by zero");
    check("humidityLevelUpThreshold", 1, kLargestCount, "sprays per moisture level, at least 1");
    check("feverTime", 1, kLargestCount, "milliseconds, above 0");
    check("infeedTextAnimBaseWidth", 1, kLargestCount, "a width, above 0");
    check("maxSprayCount", 1, kLargestSprayCount,
          "the spray ceiling: at least 1, and a stock the refill fills within weeks");
    check("videoRecoveryCount", 0, kLargestSprayCount, "sprays a video gives back");
    check("maxDailyPlayVideoAdCount", 0, 1000, "videos a day");
    check("randomFeverProbability", 0, 100, "a percent");
    check("maxBgmVolume", 0, 1, "the share of full volume at 100 %, 0 to 1");
    check("maxSeVolume", 0, 1, "the share of full volume at 100 %, 0 to 1");
    check("minInterstitialAdLaboratoryGrade", 1, kLargestGrade, "a grade");
    check("minPushDialogLaboratoryGrade", 1, kLargestGrade, "a grade");
    check("minGrowthWater", 1, kLargestCount, "water, above 0");
    check("timezone", -1200, 1400, "the offset from UTC as HHMM");
    auto minWater = m_parameters.find("minGrowthWater"), maxWater = m_parameters.find("maxGrowthWater");
    if (minWater != m_parameters.end() && maxWater != m_parameters.end() &&
        std::trunc(maxWater->second.first) < std::trunc(minWater->second.first))
        fault(t, maxWater->second.second, "value", kFamily::kBadValue, "maxGrowthWater is below minGrowthWater");
    for (const char* key : {"skinnyBeanSproutId", "reviewBonusBeanSproutId"}) {
        auto it = m_parameters.find(key);
        if (it != m_parameters.end() && !knownSprout(it->second.first))
            fault(t, it->second.second, "value", kFamily::kDanglingId,
                  std::string(key) + " names sprout " + trimNumber(it->second.first) +
                      ", which has no row in the base table");
    }
}

bool Checker::hasKeyWithBadValue(const std::string& name, const std::string& key) {
    bool found = false;
    rows(name, [&](const Table& t, const Row& row) { found = found || t.field(row, "key") == key; });
    return found;
}

void Checker::checkWords() {
    if (!judged("word")) return;
    requireUniqueKey<std::string>("word", "key", &Checker::textKey);
    std::set<std::string> keys;
    rows("word", [&](const Table& t, const Row& row) {
        const std::string& key = t.field(row, "key");
        keys.insert(key);
        if (GameKeys::contains(GameKeys::kWordKeys, key) && !GameKeys::contains(GameKeys::kOptionalWordValues, key))
            requireText(t, row, "value");
    });
    for (auto key : GameKeys::kWordKeys)
        if (!keys.count(std::string(key)))
            fault("word", 0, "key", kFamily::kMissingKey, "the game shows word " + quoted(std::string(key)));
}

void Checker::checkTutorial() {
    const Table* tt = judged("tutorial");
    if (!tt) return;
    requireUniqueKey<std::string>("tutorial", "key", &Checker::textKey);
    std::set<std::string> keys;
    std::set<long long> ids;
    rows("tutorial", [&](const Table& t, const Row& row) {
        keys.insert(t.field(row, "key"));
        if (auto id = integer(t, row, "id")) ids.insert(*id);
        requireFlag(t, row, "nextPage");
        requireRange(t, row, "delayShowPopup", 0, 60, "seconds before the page opens");
        requireText(t, row, "value");
    });
    for (auto key : GameKeys::kTutorialKeys)
        if (!keys.count(std::string(key)))
            fault("tutorial", 0, "key", kFamily::kMissingKey,
                  "the game asks for tutorial step " + quoted(std::string(key)));
    long long expected = 1;
    for (long long id : ids) {
        if (id != expected) {
            fault("tutorial", 0, "id", kFamily::kBadValue,
                  "steps are numbered 1, 2, 3 ... without gaps; step " + std::to_string(expected) + " is missing");
            break;
        }
        ++expected;
    }
    rows("tutorial", [&](const Table& t, const Row& row) {
        auto id = integer(t, row, "id");
        auto next = integer(t, row, "nextPage");
        if (id && next && *next == 1 && !ids.count(*id + 1))
            fault(t, row.line, "nextPage", kFamily::kDanglingId,
                  "the page chains to step " + std::to_string(*id + 1) + ", which has no row");
    });
}

void Checker::checkMedals() {
    if (!judged("medal")) return;
    requireUniqueKey<long long>("medal", "medalId", &Checker::intKey);
    requireUniqueKey<long long>("medal", "displayOrder", &Checker::intKey);
    std::set<std::string> types;
    rows("medal", [&](const Table& t, const Row& row) {
        const std::string& type = t.field(row, "type");
        types.insert(type);
        requireRange(t, row, "medalId", 1, 999, "medal pictures are numbered from medal 1 to 999");
        requireText(t, row, "name");
        if (!GameKeys::contains(GameKeys::kMedalRuleKeys, type)) {
            fault(t, row.line, "type", kFamily::kDanglingId, quoted(type) + " is no medal rule the game knows");
            return;
        }
        if (type == "existingSpecifiedTypeSprout") {
            requireSproutParameter(t, row, "parameter1");
            auto p3 = real(t, row, "parameter3");
            if (p3 && std::trunc(*p3) != 0) requireSproutParameter(t, row, "parameter3");
        }
        if (type == "holdSprout") requireRange(t, row, "parameter1", 0.1, kLargestCount, "seconds to hold");
    });
    for (auto key : GameKeys::kMedalRuleKeys)
        if (!types.count(std::string(key)))
            fault("medal", 0, "type", kFamily::kMissingKey, "no medal uses the rule " + quoted(std::string(key)));
}

// Every table keys its rows by id.
void Checker::checkIds() {
    for (const auto& [name, t] : m_catalogue) {
        (void)t;
        requireUniqueKey<long long>(name, "id", &Checker::intKey);
    }
}

void Checker::checkColumnRanges() {
    std::set<std::tuple<std::string, int, std::string>, FaultKeyLess> faulted;
    for (const auto& f : m_faults) faulted.emplace(f.table, f.line, f.column);
    for (const auto& [name, t] : m_catalogue) {
        const auto* declaration = DatabaseSchema::findTable(name);
        if (declaration == nullptr || !judged(name)) continue;
        for (const auto& column : declaration->columns) {
            const std::string_view doc = DatabaseSchema::documentDefinition(column.definition);
            if (doc == DatabaseSchema::kDocText) continue;
            const bool money = isMoneyColumn(name, column.name);
            const double low = doc == DatabaseSchema::kDocReal ? -kLargestCount : money ? 0.0 : -2147483648.0;
            const double high = doc == DatabaseSchema::kDocReal ? kLargestCount
                                : money                         ? static_cast<double>(kLargestMoney)
                                                                : 2147483647.0;
            for (const auto& row : t.getRows()) {
                if (faulted.count(std::tuple<std::string_view, int, std::string_view>(name, row.line, column.name)))
                    continue;
                requireRange(t, row, column.name, low, high,
                             money                             ? "yen"
                             : doc == DatabaseSchema::kDocReal ? "a decimal the game reads as a float"
                                                               : "a whole number the game keeps in 32 bits");
            }
        }
    }
}

}  // namespace MasterRules::detail
