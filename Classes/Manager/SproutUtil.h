// VDUtil::SproutUtil: rule helpers about sprout kinds — lottery weights, rank, price, unlock and grade conditions,
// and the texts a date condition may override.
//
// The game's scenes and popups ask these of the game's own state; each decision is Rules::Catalogue's, which the
// field's rules ask of their context. Changes nothing. A kind missing from the catalogue is a
// master-data fault: it counts as unknown (weight 0, rank 0, price 0) and never crashes. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

namespace VDUtil {

class SproutUtil {
public:
    // Weight of the kind at the current laboratory grade (1 to 14); 0 otherwise.
    static int getRelativeFrequency(int sproutId);
    // fixRank when above 0, else the player's researched rank when above 0, else minimumRank.
    static int getSproutRank(int sproutId);
    // Selling price at a rank: the grade's base price times the kind's ratio when it has one, else the price table.
    static uint64_t getPrice(int sproutId, int rank);
    static uint64_t getPrice(int sproutId);
    // Sum of every kind's pull count.
    static int getTotalPickCount();
    // False when the kind's unlock condition names a kind not pulled at least pickCount times.
    static bool canSatisfyUnlockCondition(int sproutId);
    // The date condition's override when above 0, else the kind's minLaboratoryGrade.
    static int getMinLaboratoryGrade(int sproutId, int dateConditionId);
    static bool canSatisfyMinLaboratoryGrade(int sproutId, int dateConditionId);
    // The application version satisfies the kind's androidVersion.
    static bool canSatisfyVersion(int sproutId);
    // The three together, as the lottery asks them of every candidate at every draw: the unlock condition, the
    // grade (with the date condition's override) and the version, the kind's row looked up once.
    static bool canBeDrawn(int sproutId, int dateConditionId);
    // The date condition's override text when it has one, else the kind's own.
    static std::string getDescription(int sproutId, int dateConditionId);
    static std::string getUrl(int sproutId, int dateConditionId);
    static std::string getLinkButtonText(int sproutId, int dateConditionId);
    // The condition's new-sprout popup group when above 0; -1 otherwise.
    static int getDateConditionSproutPopupGroupId(int dateConditionId);
};

}  // namespace VDUtil
