// Rules::Catalogue: what the catalogue and the player's records say about a kind of sprout and a lesson of the
// tutorial — its lottery weight, rank and price, whether it may be drawn now, its new-sprout popup group, and where
// the player stands in the lessons. One place for each of these decisions: the field's rules ask them through their
// context, the scenes and popups through VDUtil::SproutUtil and VDUtil::TutorialUtil, which ask these.
//
// Reads only; a kind missing from the catalogue is a master-data fault and counts as unknown (weight 0, rank 0,
// price 0), never a crash. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "rules/RulesContext.h"

namespace Rules::Catalogue {

// Weight of the kind at the player's laboratory grade (1 to 14); 0 otherwise.
int relativeFrequency(const MasterTables& master, const UserTables& user, int sproutId);
// fixRank when above 0, else the player's researched rank when above 0, else minimumRank.
int sproutRank(const MasterTables& master, const UserTables& user, int sproutId);
// Selling price at a rank: the grade's base price times the kind's ratio when it has one, else the price table.
uint64_t price(const MasterTables& master, const UserTables& user, int sproutId, int rank);
uint64_t price(const MasterTables& master, const UserTables& user, int sproutId);
// Sum of every kind's pull count.
int totalPickCount(const UserTables& user);
// False when the kind's unlock condition names a kind not pulled at least pickCount times.
bool unlockConditionHolds(const MasterTables& master, const UserTables& user, int sproutId);
// The date condition's override when above 0, else the kind's minLaboratoryGrade.
int minLaboratoryGrade(const MasterTables& master, int sproutId, int dateConditionId);
// The application version is at least the kind's androidVersion.
bool versionHolds(const MasterTables& master, int sproutId, const std::string& appVersion);
// The unlock condition, the grade (with the date condition's override) and the version together, as the lottery
// asks them of every candidate at every draw, the kind's row looked up once.
bool canBeDrawn(const MasterTables& master, const UserTables& user, int sproutId, int dateConditionId,
                const std::string& appVersion);
// The condition's new-sprout popup group when above 0; -1 otherwise.
int popupGroupOf(const MasterTables& master, int dateConditionId);
// The kind's catalogue row and the date condition's row; null when the catalogue has none.
const MasterRecords::Base* findBase(const MasterTables& master, int sproutId);
const MasterRecords::DateCondition* findDateCondition(const MasterTables& master, int dateConditionId);

// The id of the lesson with this key (byte-wise comparison over all records); -1 when none has it.
int tutorialStepOf(const MasterTables& master, const std::string& key);
// The lesson is the next one due.
bool tutorialDue(const MasterTables& master, const UserTables& user, const std::string& key);
// The lesson is done (also true for a key without a record).
bool tutorialFinished(const MasterTables& master, const UserTables& user, const std::string& key);

}  // namespace Rules::Catalogue
