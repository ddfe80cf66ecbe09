/*
 * Defines the built-in player models as one table, looks them up by exact name and adds up their
 * daily playing time.
 */
#include "PlayerModel.h"

namespace simulate {

const std::vector<PlayerModel>& PlayerModel::all() {
    // Built once, on the first call, and kept until the program ends, so pointers returned by
    // find() stay valid.
    static const std::vector<PlayerModel> models = [] {
        PlayerModel idle;
        idle.name = "idle";
        idle.description =
            "opens the game every four hours from 7:00 to 23:00 for two minutes, pulls everything, "
            "sprays only a dry field";
        for (double hour : {7.0, 11.0, 15.0, 19.0, 23.0}) idle.sessions.push_back({hour, 2.0});
        idle.spray = kSpray::kWhenDry;

        PlayerModel active;
        active.name = "active";
        active.description =
            "plays four sessions a day (8:00, 12:30, 19:00, 22:00; 20 to 30 minutes), pulls "
            "continuously and keeps the field wet";
        active.sessions = {{8.0, 20.0}, {12.5, 20.0}, {19.0, 30.0}, {22.0, 20.0}};
        active.spray = kSpray::kKeepItWet;

        // Copied from the active model, so a change to its sessions or spraying carries over to
        // this one.
        PlayerModel video = active;
        video.name = "video";
        video.description =
            "plays like the active player and, out of sprays, watches every rewarded video the "
            "day allows";
        video.watchesVideos = true;
        return std::vector<PlayerModel>{idle, active, video};
    }();
    return models;
}

const PlayerModel* PlayerModel::find(const std::string& name) {
    for (const PlayerModel& model : all())
        if (model.name == name) return &model;
    return nullptr;
}

// The active model gives 20 + 20 + 30 + 20 = 90 minutes, the idle one 5 × 2 = 10.
double PlayerModel::minutesPerDay() const {
    double minutes = 0.0;
    for (const Session& session : sessions) minutes += session.minutes;
    return minutes;
}

}  // namespace simulate
