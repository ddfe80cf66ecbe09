// PlayerModel: how a simulated player plays — when they open the game and for how long, how fast their finger pulls
// one ripe sprout after another, whether they spray, watch videos, share, spend in the laboratory, and which device
// states (turned over, a flat battery, a dark screen, …) their phone is in at which hours. The three models a
// designer knows ("idle", "active", "video") are presets; every field can be changed from the command line
// (applyOption). Plain data; any thread.
#pragma once

#include <string>
#include <vector>

namespace simulate {

struct PlayerModel {
    struct Session {
        double startHour = 0.0;  // local time of day the game is opened
        double minutes = 0.0;    // how long it stays open
    };
    enum class kSpray {
        kNever,
        kWhenDry,    // on opening, when the ground is at its lowest levels, until it is wet again
        kKeepItWet,  // whenever the field is not at its wettest and the spray is ready
    };
    // A device state the phone is in from `fromHour` to `toHour` (local time; across midnight when to < from).
    // `state` is one of the desktop host's names: "reversed", "shaken", "battery-low", "battery-full", "dark",
    // "offline", "volume-max".
    struct DeviceWindow {
        std::string state;
        double fromHour = 0.0;
        double toHour = 0.0;
    };

    std::string name;
    std::vector<Session> sessions;
    kSpray spray = kSpray::kNever;
    // Seconds from one pull to the next: the finger pulls the front-most ripe sprout, then the next one this much
    // later, as a player does. 0 pulls every ripe hole in the same frame (several fingers at once) at each look.
    double rhythmSeconds = 0.5;
    // With a rhythm of 0: how often the player looks for ripe sprouts (0: at every frame).
    double pullIntervalSeconds = 0.0;
    bool spendsYen = true;  // buys grades and research at the end of each session, in the laboratory
    int videosPerDay = 0;   // rewarded videos watched when out of sprays (-1: every one the day allows)
    int sharesPerDay = 0;   // screenshots shared a day (the first of the day earns the daily share fever)
    std::vector<DeviceWindow> device;

    // The models a designer knows: "idle", "active", "video".
    static const std::vector<PlayerModel>& all();
    // The model of that name; nullptr when there is none.
    static const PlayerModel* find(const std::string& name);
    // Minutes the game is open in a day.
    double minutesPerDay() const;
    // What the model does, in a sentence (the summary's table of models).
    std::string describe() const;

    // `count` sessions of `minutes` each, spread evenly from 7:00 to 23:00, or over the whole day and night.
    void spreadSessions(int count, double minutes, bool night);
    // Parses "STATE@FROM-TO" (hours, e.g. "dark@22-24" or "battery-low@7.5-9"); false with `error` when it is
    // not one.
    static bool parseDeviceWindow(const std::string& text, DeviceWindow& out, std::string& error);
    // Whether the phone is in `state` at `hourOfDay` (0 to 24).
    bool inDeviceState(const std::string& state, double hourOfDay) const;
};

}  // namespace simulate
