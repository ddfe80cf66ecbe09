// VDUtil::LaboUtil: the laboratory's rules — whether a sprout kind can be researched to its next rank (enough
// harvests, enough yen) and whether the next laboratory grade can be bought — and the two purchases themselves.
//
// Yen are unsigned 64-bit: prices and costs are compared and subtracted as such, so an amount near 2^63 never
// wraps, and a purchase the player cannot pay is refused. A rank-up condition or laboratory record missing for the
// next step is a master-data fault: it is logged (once per sprout and rank, or grade) naming what is missing, the
// check says no and nothing is charged.
//
// The purchases change GameManager's state and save it at once, so a research or a grade bought is kept even when
// the game is killed right after its animation. The laboratory scene and its research popup buy; the header badge
// of every scene asks the checks. Engine thread only.
#pragma once

#include <cstdint>

namespace VDUtil {

class LaboUtil {
public:
    // Research needs a user record below rank 5 and yen >= the price of the rank-up condition for rank + 1.
    static bool canSatisfyRankUpConditionPrice(int sproutId);
    // Research needs a user record, no fixed rank, a rank below the kind's maximum, and count >= pickCount of the
    // rank-up condition for rank + 1.
    static bool canSatisfyRankUpConditionPickCount(int sproutId);
    // A grade can be bought once tutorial "medal1" is done, below the top grade, with yen >= the next grade's cost.
    static bool canUpgradeLabo();

    // Price of researching the kind to rank + 1 and the harvests it needs; false (logged) when the kind has no user
    // record, is at rank 5 or the condition is missing.
    static bool getNextRankUpCondition(int sproutId, uint64_t* price, int* pickCount);
    // Cost of the grade after the player's; false at the top grade or (logged) when its record is missing.
    static bool getNextGradeCost(uint64_t* cost);
    // The number of laboratory grades (records); the top grade.
    static int getMaxLaboratoryGrade();

    enum class kPurchase { kDone = 0, kCannotPay = 1, kNotOffered = 2, kMasterDataError = 3 };
    // Researches the kind one rank up: yen -= price, rank += 1, the record flagged and the game saved. Anything
    // but kDone changes nothing. `price` (if given) gets what was charged.
    static kPurchase researchSprout(int sproutId, uint64_t* price = nullptr);
    // Buys the next grade: yen -= cost, grade += 1, sprays refilled to "maxSprayCount", the game saved. Anything
    // but kDone changes nothing. `cost` (if given) gets what was charged.
    static kPurchase upgradeLabo(uint64_t* cost = nullptr);

    // Forgets which faults were logged (tests).
    static void resetReportedFaults();
};

}  // namespace VDUtil
