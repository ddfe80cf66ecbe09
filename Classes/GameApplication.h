// GameApplication: the application object. The engine (on the desktop, the `sprout` executable) creates it once
// and calls its handlers on the engine thread: the context attributes before the window exists, the launch once,
// then background and foreground alternately for the rest of the process.
//
// Launch: window and search paths, design resolution and frame rate, every table created or migrated, the ad
// callback, the player's data loaded, the device-clock check, then the first scene. Background: the frame loop
// stops, the daily video allowance is restored on a new day, everything changed is saved, the local notifications
// are scheduled anew and the ranking score is sent, in that order. Foreground: the frame loop restarts, the clock
// is checked and the main scene is told.
//
// Holds no data of its own. Engine thread only.
#pragma once

#include "engine/Application.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GameApplication : public engine::Application {
public:
    GameApplication() = default;
    ~GameApplication() override = default;
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // 8 bits each of red, green, blue and alpha, a 24-bit depth and an 8-bit stencil buffer.
    void initContextAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The host's save while the game goes on (a desktop window that lost the focus): what changed is written,
    // nothing when nothing did. In the background the game has saved already.
    void saveProgress();

    void initSqlite();
    void initAd();
    void setAdCB();
    void setLocalPush();

    // The rewarded-video callback: turns a code of the host's video into a custom event and the video flags.
    static void onAdCode(int code);
    // Custom event of a video code; nullptr for 200 and unknown codes.
    static const char* eventNameForAdCode(int code);

    // The local-notification delay rule. The target is today's `pushTime` (hour:minute, local time, second 0) at
    // `now`; nullopt when pushTime has no ':'.
    static std::optional<int64_t> pushTargetFor(int64_t now, const std::string& pushTime);
    // Target minus the fresh reading of now, moved on by whole days until it is at least `waitHour` hours ahead.
    static double pushDelayFor(int64_t target, int64_t freshNow, int waitHour);

    // The master-data base address the loading scene downloads from: the build's setting unless the executable
    // overrides it (--master-url).
    static void setMasterUrl(const std::string& url);
    static const std::string& getMasterUrl();
    // The native-ad service's base address; empty restores the build setting.
    static void setNativeAdUrl(const std::string& url);
    // The ad wall's folder address (empty: the build setting).
    static void setWallUrl(const std::string& url);

    // The data transfer's save for the host (SaveTransfer): the game saved in `dataDir` as an archive, nullopt
    // with the reason; and a restore of one into `dataDir` in two steps: the archive checked and staged
    // (prepare), then, once the ranking service has answered the new identity, the switch with the ranking
    // account file the host made for it (commit), or the staging dropped (discard). `message` is for the player,
    // `detail` for the log and the terminal.
    struct TransferOutcome {
        bool ok = false;
        std::string message;
        std::string detail;
    };
    static std::optional<std::vector<uint8_t>> buildTransferArchive(const std::string& dataDir, std::string* why);
    static TransferOutcome prepareTransferArchive(const std::string& dataDir, const std::vector<uint8_t>& archive);
    static TransferOutcome commitTransferArchive(const std::string& dataDir, const std::string& accountFile);
    static void discardTransferArchive(const std::string& dataDir);
    // Finishes or sweeps away a transfer a kill interrupted; a launch does it before it opens the database.
    static bool recoverTransfer(const std::string& dataDir);
    static constexpr const char* kRankingAccountFile = "ranking_account.json";

    static constexpr const char* kForegroundEvent = "EVENT_COME_TO_FOREGROUND_MAIN";
    static constexpr float kDesignWidth = 750.0f;
    static constexpr float kDesignHeight = 1334.0f;
    static constexpr double kFrameInterval = 1.0 / 30.0;
};
