#include "AnalyticsLog.h"
#include "Browser.h"
#include "DeviceSensors.h"
#include "HostFiles.h"
#include "LocalRankingService.h"
#include "NotificationSchedule.h"
#include "RewardedVideoPlayer.h"
#include "ServiceThread.h"
#include "ShareService.h"
#include "DesktopHost.h"
#include "SproutSettings.h"

#include "TempDir.h"

#include "engine/Clock.h"
#include "engine/EngineThreadQueue.h"
#include "engine/HostBridge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using nlohmann::json;
using sprout::test::TempDir;

namespace {

// The parent folders come first because ofstream doesn't create them. The stream is a temporary
// that closes at the end of its statement, so a script written here can be run at once.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A stand-in for a desktop program: appends its arguments, one a line, to `out` and exits with `status`.
std::string fakeProgram(const TempDir& dir, const std::string& name, const std::string& out, int status = 0) {
    // Each argument is quoted in the loop, so one with spaces stays on one line. The output path
    // sits in single quotes and must not contain one itself.
    const std::string path = dir.file(name);
    writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + out + "'; done\nexit " +
                        std::to_string(status) + "\n");
    // A file made by ofstream has no execute permission.
    chmod(path.c_str(), 0755);
    return path;
}

// Polls for up to 500 times 10 ms, about five seconds, since the opener may still be running when
// open returns. An empty file counts as not ready, because the shell creates it before printf
// writes; on timeout the empty result fails the caller's comparison.
std::string waitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (auto text = host::readWholeFile(path); text && !text->empty()) return *text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// Collects answers given on the service thread, with the thread they came from.
struct Answers {
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<int> codes;
    // Gets one entry for each text or code, so a test can check that no answer came on its own
    // thread.
    std::vector<std::thread::id> threads;
    void text(std::string s) {
        std::lock_guard<std::mutex> lock(mutex);
        texts.push_back(std::move(s));
        threads.push_back(std::this_thread::get_id());
    }
    void code(int c) {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(c);
        threads.push_back(std::this_thread::get_id());
    }
};

}  // namespace

// Two of the host's threads writing one file at once (the ranking store and its page, the notification schedule)
// each write through a temporary file of their own: every write goes through and the file holds one of them whole.
TEST(HostFiles, WritersOfOneFileAtOnceNeverMixOrFail) {
    TempDir dir;
    const std::string path = dir.file("ranking.json");
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t) {
        writers.emplace_back([&, t] {
            const std::string content(4096 + t, static_cast<char>('a' + t));
            for (int i = 0; i < 40; ++i)
                if (!host::writeFileAtomically(path, content)) ++failed;
        });
    }
    for (auto& w : writers) w.join();
    EXPECT_EQ(failed.load(), 0);
    const std::string held = host::readWholeFile(path).value_or("");
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held, std::string(held.size(), held[0])) << "one writer's whole content";
    EXPECT_EQ(held.size(), 4096u + static_cast<std::size_t>(held[0] - 'a'));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1) << "no temporary file is left";
}

TEST(Browser, OpensOnlyWebAndStoreLinks) {
    struct Case {
        const char* url;
        const char* opened;  // nullptr: refused
    };
    // Web addresses pass through unchanged, the scheme in either case, and a store link with a
    // plain id becomes its web page. Refused are other schemes, a missing host, a host starting
    // with a dash, user names, and spaces or line breaks.
    const Case cases[] = {
        {"https://example.com/sprout", "https://example.com/sprout"},
        {"HTTP://example.com", "HTTP://example.com"},
        {"http://example.com/a;b?q=$(id)", "http://example.com/a;b?q=$(id)"},
        {"market://details?id=jp.sprout.other", "https://play.google.com/store/apps/details?id=jp.sprout.other"},
        {"market://details?id=bad;id", nullptr},
        {"market://search?q=x", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.com", nullptr},
        {"https://", nullptr},
        {"https://-oProxyCommand=x", nullptr},
        {"https://user@example.com", nullptr},
        {"https://example.com/a b", nullptr},
        {"https://example.com/\n", nullptr},
        {"example.com", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // The optional is asserted before it is read, since an unexpected refusal would otherwise
        // dereference an empty value.
        auto got = host::Browser::toOpenableUrl(c.url);
        if (c.opened) {
            ASSERT_TRUE(got.has_value()) << c.url;
            EXPECT_EQ(*got, c.opened);
        } else {
            EXPECT_FALSE(got.has_value()) << c.url;
        }
    }
}

TEST(Browser, HandsTheAddressToTheOpenerAsOneArgument) {
    TempDir dir;
    const std::string out = dir.file("opened.txt");
    host::Browser browser({fakeProgram(dir, "xdg-open", out)});
    // Had this address reached the opener, its line would stand in the output too and the
    // comparison below would fail.
    EXPECT_FALSE(browser.open("file:///etc/passwd"));
    // A shell would run the $(...) part and create the file "pwned". ${IFS} expands to a space
    // there, while a literal space would get the address refused before it reached the opener.
    const std::string url = "http://example.com/x?a=1&b=$(touch${IFS}" + dir.file("pwned") + ")`id`;echo";
    EXPECT_TRUE(browser.open(url));
    EXPECT_EQ(waitForFile(out), url + "\n");
    // Checked after waitForFile, when the opener has certainly run; before that, a missing file
    // would mean nothing.
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

TEST(AnalyticsLog, AppendsOneJsonObjectPerLine) {
    TempDir dir;
    engine::WallClock::setFixed(1700000000.0);
    host::AnalyticsLog log(dir.file("analytics.jsonl"));
    log.sendScreen("MainScene");
    log.sendEvent("New Sprout", "もやし", "3");
    engine::WallClock::useSystem();
    std::ifstream in(dir.file("analytics.jsonl"));
    std::string a, b, c;
    ASSERT_TRUE(std::getline(in, a));
    ASSERT_TRUE(std::getline(in, b));
    // A third read must fail, which proves there are exactly two lines.
    EXPECT_FALSE(std::getline(in, c));
    // Compared as parsed JSON, so the order of the keys in the line doesn't matter.
    EXPECT_EQ(json::parse(a), json({{"time", 1700000000}, {"type", "screen"}, {"name", "MainScene"}}));
    EXPECT_EQ(json::parse(b), json({{"time", 1700000000},
                                    {"type", "event"},
                                    {"category", "New Sprout"},
                                    {"action", "もやし"},
                                    {"label", "3"}}));
}

TEST(NotificationSchedule, RegistersCancelsAndShowsDueOnes) {
    TempDir dir;
    engine::WallClock::setFixed(1000.0);
    host::NotificationSchedule schedule(dir.path());
    schedule.initialize();
    EXPECT_TRUE(schedule.getEntries().empty());
    schedule.registerOnce(30.0, "水やりの時間です", 1);
    schedule.registerOnce(86400.0, "もやしが育っています", 2);
    // Registering an id again replaces its text and its time, so four calls leave three entries.
    schedule.registerOnce(60.0, "replaces id 1", 1);
    schedule.registerOnce(10.0, "a sparse id", 7);
    auto entries = schedule.getEntries();
    ASSERT_EQ(entries.size(), 3u);
    // Entries come sorted by due time, not by id: 1010 for id 7, 1060 for id 1, then 87400 for id
    // 2.
    EXPECT_EQ(entries[0].id, 7);
    EXPECT_EQ(entries[1].id, 1);
    EXPECT_EQ(entries[1].due, 1060);
    EXPECT_EQ(entries[1].text, "replaces id 1");

    // Cancel-all takes every notification the game scheduled, sparse ids included.
    schedule.cancelAll();
    EXPECT_TRUE(schedule.getEntries().empty());

    schedule.registerOnce(10.0, "a sparse id", 7);
    schedule.registerOnce(30.0, "due soon", 1);
    schedule.registerOnce(5000.0, "later", 2);
    const std::string out = dir.file("shown.txt");
    int shown = 0;
    // The entries fall due at 1010, 1030 and 6000. The bound is inclusive, so at 1030 the first
    // two are shown and removed.
    EXPECT_EQ(schedule.showDue(1030, {fakeProgram(dir, "notify-send", out)}, &shown), 0);
    EXPECT_EQ(shown, 2);
    // Read without waiting, so showDue must return only after the notifier has finished. Each call
    // gets "--", the title and the text as separate arguments.
    EXPECT_EQ(*host::readWholeFile(out), "--\nSprout\na sparse id\n--\nSprout\ndue soon\n");
    entries = schedule.getEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "later");

    // A notifier that fails leaves the entry scheduled for the next run.
    EXPECT_EQ(schedule.showDue(99999, {fakeProgram(dir, "broken", dir.file("x.txt"), 1)}, &shown), 1);
    // The count is 0 and not the earlier 2, so showDue sets it afresh on each call.
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(schedule.getEntries().size(), 1u);
    engine::WallClock::useSystem();
}

// Going to the background the game cancels everything and schedules anew: within a batch the file keeps the
// whole old schedule until the batch ends and is then written once.
TEST(NotificationSchedule, ABatchWritesTheNewScheduleOnceAtItsEnd) {
    TempDir dir;
    engine::WallClock::setFixed(1000.0);
    host::NotificationSchedule schedule(dir.path());
    schedule.registerOnce(30.0, "old", 1);
    const std::string before = *host::readWholeFile(schedule.getPath());
    {
        host::NotificationSchedule::Batch batch(schedule);
        schedule.cancelAll();
        schedule.registerOnce(60.0, "new one", 1);
        schedule.registerOnce(90.0, "new two", 2);
        EXPECT_EQ(schedule.getEntries().size(), 2u);  // the batch's view
        EXPECT_EQ(*host::readWholeFile(schedule.getPath()), before);
        {
            host::NotificationSchedule::Batch inner(schedule);  // an inner batch leaves the write to the outer
            schedule.registerOnce(120.0, "new three", 3);
        }
        EXPECT_EQ(*host::readWholeFile(schedule.getPath()), before);
    }
    host::NotificationSchedule reader(dir.path());
    const auto entries = reader.getEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "new one");
    EXPECT_EQ(entries[2].due, 1120);
    // An empty batch writes nothing.
    const std::string after = *host::readWholeFile(schedule.getPath());
    { host::NotificationSchedule::Batch idle(schedule); }
    EXPECT_EQ(*host::readWholeFile(schedule.getPath()), after);
    engine::WallClock::useSystem();
}

TEST(NotificationSchedule, TextsThatLookLikeOptionsAreShownAsTexts) {
    TempDir dir;
    engine::WallClock::setFixed(1000.0);
    host::NotificationSchedule schedule(dir.path());
    schedule.initialize();
    // A delay of 0 makes the entry due at the fixed time itself, 1000.
    schedule.registerOnce(0.0, "--version", 1);
    schedule.registerOnce(0.0, "-u critical", 2);
    // Reads its options as notify-send does: an option before "--" is obeyed ("--version" prints and exits 0
    // without showing anything); after "--" come the title and the body, which it shows.
    const std::string shown = dir.file("shown.txt");
    const std::string notifier = dir.file("notify-send");
    writeFile(
        notifier,
        "#!/bin/sh\n"
        "while [ $# -gt 0 ]; do case \"$1\" in --) shift; break;; -*) echo version; exit 0;; *) break;; esac; done\n"
        "printf '%s|%s\\n' \"$1\" \"$2\" >> '" +
            shown + "'\n");
    chmod(notifier.c_str(), 0755);
    int count = 0;
    EXPECT_EQ(schedule.showDue(1000, {notifier}, &count), 0);
    // A count of 2 alone wouldn't do, because the script also exits 0 when it obeys an option; the
    // file contents show that both texts arrived.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(host::readWholeFile(shown).value_or(""), "Sprout|--version\nSprout|-u critical\n");
    EXPECT_TRUE(schedule.getEntries().empty());

    // A notifier that cannot start at all (no such program) shows nothing and removes nothing.
    schedule.registerOnce(0.0, "stays", 3);
    EXPECT_EQ(schedule.showDue(1000, {dir.file("no-such-notifier")}, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(schedule.getEntries().size(), 1u);
    engine::WallClock::useSystem();
}

TEST(NotificationSchedule, UnreadableScheduleStartsAfresh) {
    TempDir dir;
    writeFile(dir.file("notifications.json"), "{not json");
    host::NotificationSchedule schedule(dir.path());
    EXPECT_TRUE(schedule.getEntries().empty());
    // The broken file doesn't block later use: a new entry can be registered and read back.
    schedule.registerOnce(1.0, "x", 1);
    EXPECT_EQ(schedule.getEntries().size(), 1u);
}

TEST(DeviceSensors, ReadsSysAndHonoursForcedStates) {
    TempDir dir;
    const std::string sys = dir.file("sys");
    writeFile(sys + "/class/power_supply/AC/type", "Mains\n");
    writeFile(sys + "/class/power_supply/BAT0/type", "Battery\n");
    writeFile(sys + "/class/power_supply/BAT0/capacity", "40\n");
    writeFile(sys + "/class/power_supply/BAT1/type", "Battery\n");
    writeFile(sys + "/class/power_supply/BAT1/capacity", "60\n");
    writeFile(sys + "/class/backlight/intel/brightness", "300\n");
    writeFile(sys + "/class/backlight/intel/max_brightness", "1200\n");
    host::DeviceSensors sensors(sys);
    EXPECT_FLOAT_EQ(sensors.getBatteryLevel(), 0.5f);
    EXPECT_FLOAT_EQ(sensors.getBrightnessLevel(), 0.25f);
    EXPECT_FALSE(sensors.isDeviceReversed(0.5f));
    EXPECT_FALSE(sensors.isDeviceShaked(1.0f));
    EXPECT_FALSE(sensors.isSoundVolumeMax());

    using kState = host::DeviceSensors::kState;
    sensors.setState(kState::kBatteryLow, true);
    EXPECT_LE(sensors.getBatteryLevel(), 0.1f);
    sensors.setState(kState::kBatteryLow, false);
    sensors.setState(kState::kBatteryFull, true);
    EXPECT_FLOAT_EQ(sensors.getBatteryLevel(), 1.0f);
    sensors.setState(kState::kDark, true);
    EXPECT_FLOAT_EQ(sensors.getBrightnessLevel(), 0.0f);
    sensors.setState(kState::kOffline, true);
    EXPECT_TRUE(sensors.isNetworkNotReachable());
    sensors.toggleState(kState::kReversed);
    EXPECT_TRUE(sensors.isDeviceReversed(0.5f));
    sensors.setState(kState::kShaken, true);
    EXPECT_TRUE(sensors.isDeviceShaked(1.0f));
    bool loud = true;
    sensors.setVolumeProbe([&] { return loud; });
    EXPECT_TRUE(sensors.isSoundVolumeMax());
    loud = false;
    EXPECT_FALSE(sensors.isSoundVolumeMax());

    // A machine without a battery or a backlight has no reading of either (an ordinary device to the game, neither
    // a full nor a flat battery); forced states still win.
    host::DeviceSensors bare(dir.file("empty"));
    EXPECT_FLOAT_EQ(bare.getBatteryLevel(), host::DeviceSensors::kNoReading);
    EXPECT_FLOAT_EQ(bare.getBrightnessLevel(), host::DeviceSensors::kNoReading);
    bare.setState(kState::kBatteryFull, true);
    EXPECT_FLOAT_EQ(bare.getBatteryLevel(), 1.0f);

    for (const char* name : {"reversed", "shaken", "battery-low", "battery-full", "dark", "offline", "volume-max"}) {
        auto state = host::DeviceSensors::parseState(name);
        ASSERT_TRUE(state.has_value()) << name;
        EXPECT_STREQ(host::DeviceSensors::getStateName(*state), name);
    }
    EXPECT_FALSE(host::DeviceSensors::parseState("upside-down").has_value());
}

TEST(LocalRankingService, AnswersOnItsOwnThreadInTheGamesFormats) {
    TempDir dir;
    host::ServiceThread thread("ranking");
    Answers got;
    host::LocalRankingService service(
        dir.path(), thread,
        {[&](int64_t ticket, std::string s) { got.text("send " + std::to_string(ticket) + " " + s); },
         [&](int64_t ticket, std::string s) { got.text("list " + std::to_string(ticket) + " " + s); },
         [&](int64_t ticket, std::string s) { got.text("detail " + std::to_string(ticket) + " " + s); }, nullptr});
    // Another player already in the file, as a shared file would have.
    writeFile(dir.file("ranking.json"),
              R"({"userName":"x","rankings":{"ev1":[{"name":"rival","score":12}],"ev0":[{"name":"only","score":3}]}})");
    service.getRankingList(1);
    service.updateUserName("もやし名人");
    service.sendRanking(2, "ev1", 12);
    service.sendRanking(3, "ev1", 5);  // a lower score keeps the best one
    service.getRankingList(4);
    service.getRankingDetail(5, "ev1", 10);
    service.getRankingDetail(6, "ev1", 1);
    service.getRankingDetail(7, "nothing", 5);
    thread.waitIdle();

    std::lock_guard<std::mutex> lock(got.mutex);
    ASSERT_EQ(got.texts.size(), 7u);
    for (auto id : got.threads) EXPECT_NE(id, std::this_thread::get_id());
    // Each answer carries its own request's ticket.
    auto body = [&](std::size_t i, const std::string& kind) {
        const std::string head = kind + " " + std::to_string(i + 1) + " ";
        EXPECT_EQ(got.texts[i].rfind(head, 0), 0u) << got.texts[i];
        return json::parse(got.texts[i].substr(head.size()));
    };
    json first = body(0, "list");
    ASSERT_EQ(first["rankings"].size(), 2u);
    EXPECT_EQ(first["rankings"][1]["ranking"]["id"], "ev1");
    EXPECT_TRUE(first["rankings"][1]["order"].empty());
    EXPECT_EQ(body(1, "send")["score"], "12");
    EXPECT_EQ(body(2, "send")["score"], "12");
    json list = body(3, "list");
    EXPECT_EQ(list["rankings"][1]["order"], json({{"rank", "1"}, {"name", "もやし名人"}, {"score", "12"}}));
    json detail = body(4, "detail");
    EXPECT_EQ(detail["ranking"]["id"], "ev1");
    ASSERT_EQ(detail["orders"].size(), 2u);
    EXPECT_EQ(detail["orders"][0]["rank"], "1");
    EXPECT_EQ(detail["orders"][1]["rank"], "1");  // equal scores share a rank
    EXPECT_EQ(detail["orders"][1]["score"], "12");
    EXPECT_EQ(body(5, "detail")["orders"].size(), 1u);
    json none = body(6, "detail");
    EXPECT_EQ(none["ranking"]["id"], "nothing");
    EXPECT_TRUE(none["orders"].empty());
}

// The device's own service answers with the device clock and each event's phase by the periods the game set, as the
// service for many players does by its own clock; an event the game has not named carries no phase.
TEST(LocalRankingService, AnswersWithTheDeviceClockAndEachEventsPhase) {
    TempDir dir;
    host::ServiceThread thread("ranking");
    Answers got;
    host::LocalRankingService service(
        dir.path(), thread,
        {[&](int64_t, std::string s) { got.text(s); }, [&](int64_t, std::string s) { got.text(s); },
         [&](int64_t, std::string s) { got.text(s); }, nullptr});
    const int64_t t = 1700000000;
    engine::WallClock::setFixed(static_cast<double>(t));
    writeFile(dir.file("ranking.json"), R"({"rankings":{"unnamed":[{"name":"rival","score":12}]}})");
    service.setEvents("not json");  // left as it was: no periods
    service.setEvents(R"({"events":[{"id":"ev","start":)" + std::to_string(t - 100) + R"(,"end":)" +
                      std::to_string(t + 100) + R"(,"resultsEnd":)" + std::to_string(t + 200) +
                      R"(},{"id":"broken","start":"soon"}]})");
    const struct {
        int64_t at;
        const char* phase;
    } cases[] = {{t - 101, "upcoming"}, {t - 100, "running"}, {t + 100, "running"},
                 {t + 101, "results"},  {t + 200, "results"}, {t + 201, "over"}};
    for (const auto& c : cases) {
        engine::WallClock::setFixed(static_cast<double>(c.at));
        service.sendRanking(1, "ev", 3);
        service.getRankingList(2);
        service.getRankingDetail(3, "ev", 5);
        thread.waitIdle();
        std::lock_guard<std::mutex> lock(got.mutex);
        ASSERT_EQ(got.texts.size(), 3u);
        const json send = json::parse(got.texts[0]), list = json::parse(got.texts[1]),
                   detail = json::parse(got.texts[2]);
        got.texts.clear();
        for (const json* answer : {&send, &list, &detail}) EXPECT_EQ((*answer)["now"], std::to_string(c.at));
        EXPECT_EQ(send["phase"], c.phase) << c.at - t;
        EXPECT_EQ(detail["phase"], c.phase) << c.at - t;
        ASSERT_EQ(list["rankings"].size(), 2u);
        for (const auto& entry : list["rankings"]) {
            if (entry["ranking"]["id"] == "ev") EXPECT_EQ(entry["phase"], c.phase) << c.at - t;
            else EXPECT_FALSE(entry.contains("phase")) << entry.dump();
        }
    }
    engine::WallClock::useSystem();
}

TEST(RewardedVideoPlayer, ReportsItsCodesInOrderOverGameTime) {
    host::ServiceThread thread("video");
    Answers got;
    bool online = true;
    host::RewardedVideoPlayer video(
        thread, [&](int c) { got.code(c); }, [&] { return online; }, 3.0);
    // The wait must come before the lock: the callback needs the same mutex, so waiting while
    // holding it would deadlock.
    auto codes = [&] {
        thread.waitIdle();
        std::lock_guard<std::mutex> lock(got.mutex);
        return got.codes;
    };
    video.show();
    // Loaded and started are reported at once, before any game time passes.
    EXPECT_EQ(codes(), (std::vector<int>{100, 102}));
    video.show();  // one plays already
    // The refused second show adds 103 and leaves the running video alone, which still ends on
    // time below.
    EXPECT_EQ(codes(), (std::vector<int>{100, 102, 103}));
    thread.advance(2.9);
    EXPECT_EQ(codes().size(), 3u);
    // This brings the total to 3.1 seconds, past the length of 3.0; the finish is reported before
    // the reward.
    thread.advance(0.2);
    EXPECT_EQ(codes(), (std::vector<int>{100, 102, 103, 104, 105}));
    EXPECT_FALSE(video.isPlaying());

    video.show();
    thread.advance(1.0);
    video.cancel();
    // Goes well past the video's end to show that a cancelled one gives neither 104 nor 105 later.
    thread.advance(5.0);
    EXPECT_EQ(codes(), (std::vector<int>{100, 102, 103, 104, 105, 100, 102, 106}));

    // The lambda reads online by reference, so the next show sees the change and fails at loading
    // with 101.
    online = false;
    video.show();
    EXPECT_EQ(codes().back(), 101);
    EXPECT_FALSE(video.isPlaying());
}

TEST(ShareService, KeepsTheScreenshotOpensASharePageAndAnswers) {
    TempDir dir;
    host::ServiceThread thread("share");
    const std::string opened = dir.file("opened.txt");
    host::Browser browser({fakeProgram(dir, "xdg-open", opened)});
    Answers got;
    host::ShareService share(dir.path(), dir.file("photos"), thread, browser, [&](int r) { got.code(r); });
    writeFile(dir.file("screenshot.jpg"), "JPEGDATA");

    share.share(host::ShareService::kNetwork::kTwitter, "もやし <育てた> #sprout", dir.file("screenshot.jpg"));
    // A picture that doesn't exist: the request adds no file to the shared folder.
    share.share(host::ShareService::kNetwork::kFacebook, "x", dir.file("missing.jpg"));
    share.saveImageToPhotos(dir.file("screenshot.jpg"));
    thread.waitIdle();
    {
        std::lock_guard<std::mutex> lock(got.mutex);
        // The three requests bring a single answer.
        EXPECT_EQ(got.codes, (std::vector<int>{host::ShareService::kShareCompleted}));
    }
    std::vector<std::string> shared, photos;
    for (auto& e : std::filesystem::directory_iterator(dir.file("shared"))) shared.push_back(e.path().string());
    for (auto& e : std::filesystem::directory_iterator(dir.file("photos"))) photos.push_back(e.path().string());
    ASSERT_EQ(shared.size(), 2u);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(*host::readWholeFile(photos[0]), "JPEGDATA");
    // A directory is listed in no set order; sorting puts the page before its picture.
    std::sort(shared.begin(), shared.end());
    const std::string page = *host::readWholeFile(shared[0]);
    EXPECT_NE(page.find("もやし &lt;育てた&gt; #sprout"), std::string::npos);
    // The text is percent-encoded as UTF-8 in the link, where its first character becomes E3 82
    // 82, but HTML-escaped in the page itself.
    EXPECT_NE(page.find("https://twitter.com/intent/tweet?text=%E3%82%82"), std::string::npos);
    EXPECT_EQ(*host::readWholeFile(shared[1]), "JPEGDATA");
    // The page is opened from disk by a file address, though Browser::open refuses such an address
    // when given one directly.
    EXPECT_EQ(waitForFile(opened), "file://" + shared[0] + "\n");
}

// A link that reaches no browser is said, once per link: an opener that finds no browser (exits with an error), one
// that cannot start, an address that is refused. One that opens says nothing.
TEST(Browser, ALinkThatOpensNothingIsToldToTheFailureHandler) {
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::string> opener;
        std::string url;
        int failures;
    };
    const Case cases[] = {
        {"no browser", {fakeProgram(dir, "no-browser", dir.file("a.txt"), 3)}, "https://example.com/", 1},
        {"no opener", {dir.file("missing-opener")}, "https://example.com/", 1},
        {"refused", {fakeProgram(dir, "opener", dir.file("b.txt"))}, "javascript:alert(1)", 1},
        {"opened", {fakeProgram(dir, "opener2", dir.file("c.txt"))}, "https://example.com/", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> failures{0};
        {
            host::Browser browser(c.opener);
            browser.setFailureHandler([&failures] { ++failures; });
            browser.open(c.url);
            // The opener's exit is reaped in the background.
            for (int i = 0; i < 300 && failures.load() < c.failures; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(c.failures ? 0 : 200));
        }
        EXPECT_EQ(failures.load(), c.failures);
    }
}

// The game quits while xdg-open still looks for a browser: the opener's reaper thread outlives the browser (and at a
// real quit the log and the engine's queue), so when the opener then fails it must report nothing.
TEST(Browser, AnOpenerThatFailsAfterItsBrowserIsGoneReportsNothing) {
    TempDir dir;
    const std::string opener = dir.file("slow-no-browser");
    writeFile(opener, "#!/bin/sh\nsleep 0.3\nexit 3\n");
    chmod(opener.c_str(), 0755);
    auto failures = std::make_shared<std::atomic<int>>(0);
    {
        host::Browser browser({opener});
        browser.setFailureHandler([failures] { ++*failures; });
        ASSERT_TRUE(browser.open("https://example.com/"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(failures->load(), 0);
}

TEST(Browser, TheDesktopSaysSoInItsMessageBoxWhenALinkOpensNothing) {
    TempDir dir;
    engine::EngineThreadQueue::getInstance().setEngineThread(std::this_thread::get_id());
    host::DesktopHost::Config config;
    config.writableDir = dir.path();
    config.opener = {fakeProgram(dir, "no-browser", dir.file("a.txt"), 3)};
    host::DesktopHost desktop(config);
    desktop.registerAll();
    engine::HostBridge::callStaticVoidMethod(SPROUT_HOST_CLASS, "onLaunchBrowser", "(Ljava/lang/String;)V",
                                             std::string("https://example.com/"));
    for (int i = 0; i < 300 && desktop.getMessageBox().getLastText().empty(); ++i) {
        engine::EngineThreadQueue::getInstance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(desktop.getMessageBox().getLastText(), host::DesktopHost::kBrowserFailedText);
    desktop.unregisterAll();
}
