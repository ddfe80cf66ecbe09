// Field: the rules of the field scene without its view — the holes, moisture, sprays and fevers as one model
// stepped frame by frame. The main scene's per-frame rules, the absence catch-up, a spray and a pull are here, so
// headless play, the balance simulator and the benchmarks run the same rules the scene does.
//
// Owns its Sprout models (one per hole, hole i at index i - 1), a Moist, a Spray and a Fever; everything that
// persists is in the records of its context (rules/RulesContext.h). Delayed steps (the fever request after a pull,
// new-sprout announcements, the holes' staggered catch-up) wait in DelayedCalls queues, the field's own and each
// sprout's, advanced by update. Medal events, pulls to count for the ranking and changed rows go to the context's
// sink. Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rules/DelayedCalls.h"
#include "rules/Fever.h"
#include "rules/Moist.h"
#include "rules/RulesContext.h"
#include "rules/Spray.h"
#include "rules/Sprout.h"

namespace UserRecords {
struct UserFieldStatus;
}

class Field {
public:
    using PullResult = Rules::Pull;

    // The field scene's view of hole `hole` (1-based), made before the hole's sprout, which it is then given to
    // observe (the field owns the sprout: the view must not use it once the field is gone); null stops the field
    // there.
    using ViewFactory = std::function<Sprout::Observer*(int hole)>;

    // Builds the holes from the field records (creating missing ones) and catches up the time away: holes first,
    // at the moisture the player left, then moisture, then sprays. A headless field has no views.
    explicit Field(const Rules::Context& context);
    Field(const Rules::Context& context, const ViewFactory& views);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // One frame of the field's rules.
    void update(float seconds);
    // The return to the foreground: the same catch-up as at creation.
    void catchUpAbsence();
    // Runs every waiting delayed step at once (the end of a catch-up, in tests and tools).
    void flushDelayed();

    // The spray button: one spray from the stock (when there is one), medal check, moisture up. The moisture rises
    // even with an empty stock. True when a spray came from the stock (counted in totalSprayCount).
    bool fireSpray();
    // The reward of a watched video: one video fewer today (never below none), then the sprays it refills
    // (Spray::recoverSprayCountByVideo). Returns the videos left today.
    int grantVideoReward();
    // A touch on a mature idle sprout holds it (medal check); false when the hole holds none.
    bool touchHole(int holeIndex);
    // The finger dragged far enough upward: pulls the held sprout of the hole. Everything the pull did is in the
    // result, which went to the sink once; the caller presents it (the sprout is an idle seed again, its kind
    // still the pulled one). Nothing pulled: `pulled` false, nothing changed.
    PullResult pull(int holeIndex);
    // The finger on the hole let go without pulling: its held sprout is idle again; false when none was held.
    bool releaseHole(int holeIndex);
    // Every touch ended: held sprouts are released and the pull counter starts again.
    void releaseTouches();
    // A touch ended: the pull counter starts again; held sprouts of other fingers stay held.
    void resetPullsInThisTouch() { m_pullsInThisTouch = 0; }
    int getPullsInThisTouch() const { return m_pullsInThisTouch; }

    // Told when a pull's fever request comes due (after "delayStartFever"), before this frame may start it.
    void setFeverRequestListener(std::function<void()> listener) { m_feverRequestListener = std::move(listener); }

    int getHoleCount() const { return static_cast<int>(m_sprouts.size()); }
    Sprout& getSprout(int holeIndex) { return *m_sprouts.at(static_cast<size_t>(holeIndex)); }
    Moist& getMoist() { return m_moist; }
    Spray& getSpray() { return m_spray; }
    Fever& getFever() { return m_fever; }
    // Seconds since the last spray (moisture waits "decreaseMoistIntervalAfterSpray" before it runs down).
    float getPostSprayClock() const { return m_postSprayClock; }
    // Kinds waiting for the new-sprout popup, oldest first.
    std::vector<Sprout::SproutIdInformation>& getPendingNewSprouts() { return m_pendingNewSprouts; }

    // A tutorial popup on screen holds back a requested fever.
    void setTutorialPopupShown(bool shown) { m_tutorialPopupShown = shown; }

private:
    void copyToRecord(int holeIndex);
    // The hole's sprout into its record (at `saved` in the field's table, end() when the hole has none yet), changed
    // only when it differs.
    void copyToRecord(int holeIndex, Table<UserRecords::UserFieldStatus>::const_iterator saved);
    void growHoles(int level, float seconds, bool fever);

    Rules::Context m_context;
    std::vector<std::unique_ptr<Sprout>> m_sprouts;
    // Whether this field has changed the hole's record once (a record it never changed may hold unsaved values).
    std::vector<bool> m_recordWritten;
    Moist m_moist;
    Spray m_spray;
    Fever m_fever;

    float m_sprayRecoveryClock = 0.0f;
    float m_postSprayClock = 0.0f;
    float m_sprayPressClock = 0.0f;
    // Fixed when the field is made, as the scene's were: read at every frame.
    float m_sprayRecoveryInterval = 0.0f;
    float m_moistPauseAfterSpray = 0.0f;
    float m_feverEndingClock = 0.0f;
    int m_pullsInThisTouch = 0;
    bool m_tutorialPopupShown = false;
    std::vector<Sprout::SproutIdInformation> m_pendingNewSprouts;
    DelayedCalls m_delayedSteps;
    std::function<void()> m_feverRequestListener;
};
