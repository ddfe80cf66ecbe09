// PlayerModel: how a simulated player plays — when they open the game, for how long, whether they spray and watch
// videos. Every model pulls each ripe sprout as soon as it sees it and spends its yen in the laboratory whenever it
// can (the next grade first, then research, cheapest first). Plain data; any thread.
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

    std::string name;
    std::string description;
    std::vector<Session> sessions;
    kSpray spray = kSpray::kNever;
    bool watchesVideos = false;        // when out of sprays, watches every rewarded video the day allows
    double pullIntervalSeconds = 0.0;  // how often the player looks for ripe sprouts (0: at every frame)
    bool spendsYen = true;             // buys grades and research whenever it can

    // The models a designer knows: "idle", "active", "video".
    static const std::vector<PlayerModel>& all();
    // The model of that name; nullptr when there is none.
    static const PlayerModel* find(const std::string& name);
    // Minutes the game is open in a day.
    double minutesPerDay() const;
};

}  // namespace simulate
