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

// What the laboratory offers for a kind's next rank: one decision that the laboratory's cells, the research popup,
// the header badge, the simulator and the purchase all read, so they can never disagree at an edge.
struct ResearchOffer {
    enum class kState {
        kNotFound,       // no user record (or no catalogue record) for the kind
        kFixedRank,      // the catalogue fixes its rank
        kMaxRank,        // at the kind's maximum rank (or rank 5, the top)
        kNoCondition,    // a master-data fault: the rank-up condition for the next rank is missing (logged once)
        kNeedsHarvests,  // fewer harvests than the condition asks
        kCannotPay,      // enough harvests, not enough yen
        kOpen,           // the research can be bought now
    };
    kState state = kState::kNotFound;
    int rank = 0;   // the kind's rank now (0 without a record)
    int count = 0;  // its harvests so far
    // The rank-up condition for rank + 1, when master data has one (a record below rank 5).
    bool hasCondition = false;
    uint64_t price = 0;
    int pickCount = 0;
    // Whether the yen pay the condition's price, whatever else holds.
    bool enoughYen = false;

    bool enoughHarvests() const { return state == kState::kCannotPay || state == kState::kOpen; }
    bool isOpen() const { return state == kState::kOpen; }
};

// What the laboratory offers for the next grade.
struct GradeOffer {
    enum class kState {
        kTopGrade,   // nothing above the player's grade
        kNoRecord,   // a master-data fault: the next grade's record is missing or costs less than nothing (logged)
        kCannotPay,  // not enough yen
        kLocked,     // enough yen, but the tutorial's medal step ("medal1") is not done yet
        kOpen,       // the grade can be bought now
    };
    kState state = kState::kTopGrade;
    int grade = 0;      // the next grade
    uint64_t cost = 0;  // its cost, when its record exists

    bool hasCost() const { return state >= kState::kCannotPay; }
    bool affordable() const { return state == kState::kLocked || state == kState::kOpen; }
    bool isOpen() const { return state == kState::kOpen; }
};

class LaboUtil {
public:
    static ResearchOffer researchOffer(int sproutId);
    static GradeOffer gradeOffer();

    // The three checks other scenes ask, read off the offers.
    // Research needs a user record below rank 5 and yen >= the price of the rank-up condition for rank + 1.
    static bool canSatisfyRankUpConditionPrice(int sproutId) { return researchOffer(sproutId).enoughYen; }
    // Research needs a user record, no fixed rank, a rank below the kind's maximum, and count >= pickCount of the
    // rank-up condition for rank + 1.
    static bool canSatisfyRankUpConditionPickCount(int sproutId) { return researchOffer(sproutId).enoughHarvests(); }
    // A grade can be bought once tutorial "medal1" is done, below the top grade, with yen >= the next grade's cost.
    static bool canUpgradeLabo() { return gradeOffer().isOpen(); }

    // The number of laboratory grades (records); the top grade.
    static int getMaxLaboratoryGrade();

    enum class kPurchase { kDone = 0, kCannotPay = 1, kNotOffered = 2, kMasterDataError = 3 };
    // Researches the kind one rank up when its offer is open: yen -= price, rank += 1, the record marked and the
    // game saved. Anything but kDone changes nothing. `price` (if given) gets what was charged.
    static kPurchase researchSprout(int sproutId, uint64_t* price = nullptr);
    // Buys the next grade when its offer is open: yen -= cost, grade += 1, sprays refilled to "maxSprayCount", the game saved. Anything
    // but kDone changes nothing. `cost` (if given) gets what was charged.
    static kPurchase upgradeLabo(uint64_t* cost = nullptr);

    // Forgets which faults were logged (tests).
    static void resetReportedFaults();
};

}  // namespace VDUtil
