// The balance simulator calibrated against the real game: each of the simulator's player models plays one game day
// twice from the same save and seed, once as the simulator plays it and once in the real game run in this process
// with a finger on the screen — one ripe sprout pulled after another at the model's rhythm, the spray button
// pressed when the model wants water, the laboratory visited through the header after each session to buy the
// grades and research the model buys, the grade's card closed on the way back, the game sent to the background
// between sessions and brought back at the next one. The moves come from the same PlayerHand the simulator plays
// with, read from the game's own field; what the two earn (yen, pulls, fevers that ran, the grade, the kinds
// found) must agree within 2 % on the mean of five seeds.
#include "Catalogue.h"
#include "PlayerModel.h"
#include "SimulatorSave.h"
#include "Simulation.h"

#include "GameApplication.h"
#include "Manager/GameManager.h"
#include "popup/PopupLaboGrade.h"
#include "popup/PopupLaboSprout.h"
#include "popup/PopupVideo.h"
#include "NativeCallbacks.h"
#include "rules/Field.h"
#include "scene/SproutNode.h"
#include "scene/LaboScene.h"
#include "scene/MainScene.h"
#include "Manager/LaboUtil.h"

#include "InProcessGame.h"
#include "SproutSettings.h"
#include "TempDir.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/HostBridge.h"
#include "engine/View.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using sprout::test::TempDir;

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFramesPerSecond = 30;
constexpr int kSeeds = 5;

// 2027-03-01 00:00 local time: outside every ranking event and every dated kind's period, so no event popup shows.
double dayStart() {
    std::tm t{};
    t.tm_year = 2027 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

struct Figures {
    double yen = 0;
    double pulls = 0;
    double fevers = 0;
    double grade = 0;
    double kinds = 0;
};

// The game scene the director runs, when it is a T.
template <class T>
T* running() {
    auto* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (auto* child : scene->getChildren())
        if (auto* game = dynamic_cast<T*>(child)) return game;
    return nullptr;
}

engine::Vec2 centreOf(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
}

// One model's day in the real game, as a finger plays it.
class GameDay {
public:
    GameDay(const simulate::PlayerModel& model, const std::string& save, uint64_t seed, double launchClock)
        : m_model(model), m_hand(model) {
        sprout::test::prepareInProcessGame(m_dir, seed, launchClock);
        std::filesystem::copy_file(save, m_dir.file("sprout.db"));
        // The host's rewarded video: asked for here, played by the test (the codes of a video that starts, finishes
        // and rewards).
        engine::HostBridge::getInstance().registerMethod(SPROUT_HOST_CLASS, "showAdstirVideo", "()V",
                                                         [this](const engine::HostArgs&) {
                                                             m_videoAsked = true;
                                                             return engine::HostValue{};
                                                         });
        m_app = std::make_unique<GameApplication>();
        m_app->setFixedDelta(kFrame);
        EXPECT_TRUE(m_app->launch());
    }
    ~GameDay() {
        sprout::test::finishInProcessGame();
        m_app.reset();
    }
    GameDay(const GameDay&) = delete;
    GameDay& operator=(const GameDay&) = delete;

    // Plays the day; `simulatorStart` gets the start of day the simulator must use so that each frame of its rules
    // sees the clock this game's frames see. False when the game never reached its field.
    bool play(double& simulatorStart) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(m_scene = running<MainScene>()) && std::chrono::steady_clock::now() < deadline) {
            m_app->stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!m_scene || !m_scene->getField()) {
            ADD_FAILURE() << "the field never came";
            return false;
        }
        // The loading's length depends on the network worker: the field's first frame is learnt only now.
        const long done = std::lround(m_scene->getField()->getPostSprayClock() / kFrame);
        const double firstUpdate = engine::WallClock::now() - static_cast<double>(kFrame) * (done == 0 ? -1 : done - 1);
        simulatorStart = firstUpdate - m_model.sessions.front().startHour * 3600.0;

        GameManager* gm = GameManager::getInstance();
        const auto sproutsBefore = gm->getUserSproutMap();
        const uint64_t yenBefore = gm->getTotalYen();
        for (std::size_t s = 0; s < m_model.sessions.size(); ++s) {
            const simulate::PlayerModel::Session& session = m_model.sessions[s];
            long frame = 0;
            if (s == 0) {
                m_hand.sessionOpened(*field());
                for (; frame < done; ++frame) afterFrame(frame);
            } else {
                // Back to the foreground one frame before the session opens: the frame that follows advances the
                // clock to the session's first frame, which the simulator runs at the opening moment.
                engine::WallClock::setFixed(simulatorStart + session.startHour * 3600.0 - static_cast<double>(kFrame));
                m_app->applicationWillEnterForeground();
                m_hand.sessionOpened(*field());
            }
            const long frames = std::lround(session.minutes * 60.0 * kFramesPerSecond);
            for (; frame < frames; ++frame) {
                step();
                afterFrame(frame);
            }
            while (field()->getFever().getState() != Fever::kFeverNone) {
                step();
                afterFrame(-1);
            }
            if (m_model.spendsYen) visitLaboratory();
            m_app->applicationDidEnterBackground();
        }

        for (const auto& [sproutId, record] : gm->getUserSproutMap()) {
            const auto it = sproutsBefore.find(sproutId);
            const long pulled = record.count - (it == sproutsBefore.end() ? 0 : it->second.count);
            if (pulled <= 0) continue;
            m_figures.pulls += static_cast<double>(pulled);
            m_figures.kinds += 1;
        }
        m_figures.yen = static_cast<double>(gm->getTotalYen() - yenBefore);
        m_figures.fevers = m_fevers;
        m_figures.grade = gm->getLaboratoryGrade();
        EXPECT_EQ(m_missedPulls, 0) << "a pull the finger made did not take";
        EXPECT_EQ(m_missedSprays, 0) << "a spray the finger pressed did not take";
        return true;
    }

    const Figures& figures() const { return m_figures; }

private:
    Field* field() const { return m_scene->getField(); }

    void step() {
        m_app->stepFrame();
        m_scene = running<MainScene>();
        if (!m_scene || !m_scene->getField()) {
            m_feverState = Fever::kFeverNone;
            return;
        }
        const int state = field()->getFever().getState();
        if (state == Fever::kFeverRunning && m_feverState != Fever::kFeverRunning) ++m_fevers;
        m_feverState = state;
    }

    void touch(engine::EventTouch::kEventCode code, const engine::Vec2& at) {
        m_fingers.handleTouchesInPoints(code, {{m_nextFinger, at}});
    }

    // What the model does after the frame, carried out with a finger on the screen.
    void afterFrame(long frame) {
        using Code = engine::EventTouch::kEventCode;
        const simulate::PlayerHand::Moves moves = m_hand.afterFrame(frame, *field(), 0);
        GameManager* gm = GameManager::getInstance();
        if (moves.pullHole >= 0) {
            SproutNode* sprout = m_scene->getSprouts().at(static_cast<std::size_t>(moves.pullHole));
            const engine::Vec2 at = centreOf(sprout->getTouchPanel());
            const uint64_t yen = gm->getTotalYen();
            const int pullsBefore = field()->getPullsInThisTouch();
            touch(Code::kBegan, at);
            touch(Code::kMoved, at + engine::Vec2(0.0f, 200.0f));
            const bool pulled = field()->getPullsInThisTouch() > pullsBefore || gm->getTotalYen() > yen;
            touch(Code::kEnded, at + engine::Vec2(0.0f, 200.0f));
            ++m_nextFinger;
            if (!pulled) ++m_missedPulls;
        }
        EXPECT_FALSE(moves.pullAll) << "the models calibrated here pull one by one";
        if (moves.watchVideo) watchVideo();
        if (moves.spray) {
            auto* button = m_scene->getFooter()->getChildByName<engine::ui::Widget>("//btn_spray");
            const int sprayed = gm->getTotalSprayCount();
            if (button) {
                const engine::Vec2 at = centreOf(button);
                touch(Code::kBegan, at);
                touch(Code::kEnded, at);
                ++m_nextFinger;
            }
            if (gm->getTotalSprayCount() != sprayed + 1) ++m_missedSprays;
        }
        m_hand.movesDone(*field());
    }

    // The footer's video button, the offer's start button, the host's video (it plays for three seconds and
    // rewards), over exactly kVideoSeconds of the field's frames, as the simulator counts them.
    void watchVideo() {
        using Code = engine::EventTouch::kEventCode;
        GameManager* gm = GameManager::getInstance();
        const int videos = gm->getAvailableVideoCount();
        const long frames = std::lround(simulate::kVideoSeconds * kFramesPerSecond) - 1;
        long frame = 0;
        auto next = [&] {
            step();
            ++frame;
        };
        auto* supply = m_scene->getFooter()->getChildByName<engine::ui::Widget>("//btn_supply");
        ASSERT_NE(supply, nullptr);
        touch(Code::kBegan, centreOf(supply));
        next();
        touch(Code::kEnded, centreOf(supply));
        ++m_nextFinger;
        PopupVideo* offer = nullptr;
        while (frame < frames && !offer) {
            next();
            for (engine::Node* child : m_scene->getChildren())
                if (auto* popup = dynamic_cast<PopupVideo*>(child);
                    popup && popup->isCsbVisible() && popup->getButton(PopupVideo::kButtonStart)->isTouchEnabled())
                    offer = popup;
        }
        ASSERT_NE(offer, nullptr) << "the video offer";
        m_videoAsked = false;
        engine::ui::Widget* start = offer->getButton(PopupVideo::kButtonStart);
        touch(Code::kBegan, centreOf(start));
        next();
        touch(Code::kEnded, centreOf(start));
        ++m_nextFinger;
        while (frame < frames && !m_videoAsked) next();
        ASSERT_TRUE(m_videoAsked) << "the video was asked of the host";
        NativeCallbacks::cbAd(102);
        for (int i = 0; i < 3 * kFramesPerSecond && frame < frames; ++i) next();
        NativeCallbacks::cbAd(104);
        NativeCallbacks::cbAd(105);
        while (frame < frames) next();
        EXPECT_EQ(gm->getAvailableVideoCount(), videos - 1)
            << "the video's reward within " << simulate::kVideoSeconds << " s";
    }

    // Back on a new field after the laboratory: the field's frames run for kBackOnFieldSeconds from its first one,
    // the grade's card closed meanwhile when there is one.
    void backOnField(bool card) {
        m_scene = waitFor<MainScene>();
        ASSERT_NE(m_scene, nullptr) << "the laboratory returns to the field";
        const long frames = std::lround(simulate::kBackOnFieldSeconds * kFramesPerSecond);
        auto updates = [this] { return m_scene ? std::lround(field()->getPostSprayClock() / kFrame) : 0L; };
        bool closed = !card;
        while (updates() < frames) {
            PopupLaboGrade* popup = nullptr;
            for (engine::Node* child : m_scene->getChildren())
                if (auto* p = dynamic_cast<PopupLaboGrade*>(child)) popup = p;
            if (!closed && popup && popup->isCsbVisible() &&
                popup->getButton(PopupLaboGrade::kButtonClose)->isTouchEnabled() && updates() + 2 < frames) {
                using Code = engine::EventTouch::kEventCode;
                const engine::Vec2 at = centreOf(popup->getButton(PopupLaboGrade::kButtonClose));
                touch(Code::kBegan, at);
                step();
                touch(Code::kEnded, at);
                ++m_nextFinger;
                closed = true;
            }
            step();
        }
        EXPECT_TRUE(closed) << "the grade's card was closed";
    }

    // A tap that lasts a frame, then `seconds` of frames.
    void tap(engine::Node* node, float seconds = 0.5f) {
        using Code = engine::EventTouch::kEventCode;
        ASSERT_NE(node, nullptr);
        const engine::Vec2 at = centreOf(node);
        touch(Code::kBegan, at);
        step();
        touch(Code::kEnded, at);
        ++m_nextFinger;
        frames(seconds);
    }
    void frames(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond + 0.5f); ++i) step();
    }
    template <class T>
    T* waitFor(float limit = 10.0f) {
        for (int i = 0; i < static_cast<int>(limit * kFramesPerSecond); ++i) {
            if (T* scene = running<T>()) return scene;
            step();
        }
        return running<T>();
    }
    bool until(const std::function<bool()>& done, float limit = 10.0f) {
        for (int i = 0; i < static_cast<int>(limit * kFramesPerSecond); ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    // The header's laboratory button, then the laboratory's own screens, as the simulator's models buy: every
    // grade the yen pays for (the laboratory hands back to the field after each, where the grade's card is
    // closed), then research, cheapest first, and back to the field.
    void visitLaboratory() {
        using VDUtil::LaboUtil;
        while (LaboUtil::canUpgradeLabo()) {
            LaboScene* labo = openLaboratory();
            ASSERT_NE(labo, nullptr);
            ASSERT_EQ(labo->getState(), LaboScene::kStateGrade);
            const int grade = GameManager::getInstance()->getLaboratoryGrade();
            tap(labo->getGradeContents()->getChildByName("btn_ok"), 0.0f);
            ASSERT_EQ(GameManager::getInstance()->getLaboratoryGrade(), grade + 1) << "the grade was not bought";
            backOnField(true);
        }
        if (simulate::nextResearch() < 0) return;
        LaboScene* labo = openLaboratory();
        ASSERT_NE(labo, nullptr);
        ASSERT_EQ(labo->getState(), LaboScene::kStateLabo);
        for (int sproutId = simulate::nextResearch(); sproutId >= 0; sproutId = simulate::nextResearch()) {
            engine::Node* cell = labo->getContentsBySprout().at(sproutId);
            const auto& rows = labo->getLaboList()->getItems();
            for (std::size_t i = 0; i < rows.size(); ++i)
                for (engine::Node* n = cell; n; n = n->getParent())
                    if (n == rows[i]) labo->getLaboList()->jumpToItem(i);
            step();
            const int rank = GameManager::getInstance()->getUserSproutMap().get(sproutId).rank;
            tap(cell->getChildByName("btn_select"), 1.0f);
            PopupLaboSprout* popup = labo->getLaboSproutPopup();
            ASSERT_TRUE(popup->isCsbVisible()) << "the research card of kind " << sproutId;
            tap(popup->getButton(PopupLaboSprout::kButtonResearch));
            ASSERT_EQ(GameManager::getInstance()->getUserSproutMap().get(sproutId).rank, rank + 1)
                << "kind " << sproutId << " was not researched";
            ASSERT_TRUE(until([&] { return popup->getButton(PopupLaboSprout::kButtonClose1)->isTouchEnabled(); }));
            tap(popup->getButton(PopupLaboSprout::kButtonClose1), 1.0f);
            ASSERT_TRUE(until([&] { return !popup->isCsbVisible(); }));
        }
        tap(labo->getChildByName("//btn_back"), 0.0f);
        backOnField(false);
    }

    LaboScene* openLaboratory() {
        auto* nav = m_scene->getChildByName<engine::ui::Widget>("//nav_0");
        if (!nav) return nullptr;
        tap(nav);
        LaboScene* labo = waitFor<LaboScene>();
        frames(1.0f);
        return labo;
    }

    const simulate::PlayerModel& m_model;
    simulate::PlayerHand m_hand;
    TempDir m_dir;
    std::unique_ptr<GameApplication> m_app;
    engine::HeadlessView m_fingers;
    MainScene* m_scene = nullptr;
    int m_nextFinger = 1;
    int m_fevers = 0;
    int m_feverState = Fever::kFeverNone;
    int m_missedPulls = 0;
    bool m_videoAsked = false;
    int m_missedSprays = 0;
    Figures m_figures;
};

Figures simulated(const simulate::PlayerModel& model, const std::string& save, uint64_t seed, double start,
                  const TempDir& dir) {
    simulate::Options options;
    options.days = 1;
    options.seed = seed;
    options.startEpoch = start;
    options.workDir = dir.file("simulate");
    options.fromSave = save;
    simulate::Result result;
    std::string error;
    EXPECT_TRUE(simulate::runSimulation(simulate::Catalogue(), model, options, result, error)) << error;
    Figures f;
    f.yen = static_cast<double>(result.totalEarned);
    f.pulls = static_cast<double>(result.totalPulls);
    f.fevers = result.totalFevers();
    f.grade = result.daily.empty() ? 0 : result.daily.back().grade;
    f.kinds = result.kindsFound();

    return f;
}

// What one seed's day gave, in the game and in the simulator.
struct SeedDay {
    int played = 0;  // 1 once both days ran without a failure
    Figures game;
    Figures sim;
};

// Plays one seed's day in the game, then in the simulator from where the game's day began. Each seed has a folder
// of its own, so that seeds can run side by side.
void playSeed(const simulate::PlayerModel& model, const std::string& save, uint64_t seed, double launch, SeedDay& out) {
    const TempDir seedDir;
    double start = 0.0;
    {
        GameDay played(model, save, seed, launch);
        ASSERT_TRUE(played.play(start));
        out.game = played.figures();
    }
    out.sim = simulated(model, save, seed, start, seedDir);
    const Figures& g = out.game;
    const Figures& s = out.sim;
    std::printf(
        "calibration: %s seed %llu: game %.0f yen %.0f pulls %.0f fevers grade %.0f %.0f kinds; "
        "simulator %.0f yen %.0f pulls %.0f fevers grade %.0f %.0f kinds\n",
        model.name.c_str(), static_cast<unsigned long long>(seed), g.yen, g.pulls, g.fevers, g.grade, g.kinds, s.yen,
        s.pulls, s.fevers, s.grade, s.kinds);
    out.played = ::testing::Test::HasFailure() ? 0 : 1;
}

// The number of threads this process runs (a process that runs only the test's own can fork safely).
int threadCount() {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// Every seed's day, each in a child process of its own, all side by side: the game is one per process (one
// director, one database), and a day takes seconds. A child's failures print as they happen; the child says
// through its pipe whether it had any. A process that already runs other threads (a whole test program run by
// hand, after tests that started the HTTP client) plays the seeds one after another instead.
std::vector<SeedDay> playSeeds(const simulate::PlayerModel& model, const std::string& save, double launch) {
    std::vector<SeedDay> days(kSeeds);
    if (threadCount() != 1) {
        for (int i = 0; i < kSeeds; ++i) playSeed(model, save, static_cast<uint64_t>(i + 1), launch, days[i]);
        return days;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<std::pair<pid_t, int>> children;
    for (int i = 0; i < kSeeds; ++i) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe for seed " << (i + 1);
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            SeedDay out;
            playSeed(model, save, static_cast<uint64_t>(i + 1), launch, out);
            std::fflush(stdout);
            std::fflush(stderr);
            const ssize_t written = write(fds[1], &out, sizeof out);
            _exit(written == static_cast<ssize_t>(sizeof out) ? 0 : 1);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            ADD_FAILURE() << "seed " << (i + 1) << " could not start";
            break;
        }
        children.emplace_back(pid, fds[0]);
    }
    for (size_t i = 0; i < children.size(); ++i) {
        const auto [pid, fd] = children[i];
        SeedDay out;
        size_t got = 0;
        while (got < sizeof out) {
            const ssize_t n = read(fd, reinterpret_cast<char*>(&out) + got, sizeof out - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        close(fd);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "seed " << (i + 1) << " ended with " << status;
        if (got == sizeof out) days[i] = out;
    }
    return days;
}

}  // namespace

class SimulatorCalibration : public ::testing::TestWithParam<std::string> {};

TEST_P(SimulatorCalibration, AModelsDayInTheGameAndTheSimulatorAgreesWithinTwoPercentOverFiveSeeds) {
    TempDir dir;
    const double day = dayStart();
    const simulate::PlayerModel* found = simulate::PlayerModel::find(GetParam());
    ASSERT_NE(found, nullptr);
    const simulate::PlayerModel& model = *found;
    const double launch = day + model.sessions.front().startHour * 3600.0;
    const std::string save = simtest::makeEverythingFoundSave(dir, launch);
    ASSERT_FALSE(save.empty());
    const std::vector<SeedDay> days = playSeeds(model, save, launch);
    Figures game, sim;
    for (size_t i = 0; i < days.size(); ++i) {
        ASSERT_EQ(days[i].played, 1) << "seed " << (i + 1) << " did not play its day through";
        for (auto [total, one] : {std::pair<Figures*, const Figures*>{&game, &days[i].game}, {&sim, &days[i].sim}}) {
            total->yen += one->yen / kSeeds;
            total->pulls += one->pulls / kSeeds;
            total->fevers += one->fevers / kSeeds;
            total->grade += one->grade / kSeeds;
            total->kinds += one->kinds / kSeeds;
        }
    }
    const std::pair<const char*, std::pair<double, double>> figures[] = {
        {"yen", {game.yen, sim.yen}},
        {"pulls", {game.pulls, sim.pulls}},
        {"fevers", {game.fevers, sim.fevers}},
        {"grade", {game.grade, sim.grade}},
        {"kinds found", {game.kinds, sim.kinds}},
    };
    for (const auto& [name, values] : figures) {
        EXPECT_GT(values.first, 0.0) << name;
        EXPECT_NEAR(values.second, values.first, 0.02 * values.first)
            << name << ": the simulator's mean against the game's over " << kSeeds << " seeds";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SimulatorCalibration, ::testing::Values("idle", "active", "video"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
