#include "PlayerModel.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace simulate {
namespace {

constexpr const char* kDeviceStates[] = {"reversed", "shaken",  "battery-low", "battery-full",
                                         "dark",     "offline", "volume-max"};

std::string hourText(double hour) {
    const int minutes = static_cast<int>(std::lround(hour * 60.0));
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
    return text;
}

bool parseHour(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(v >= 0.0 && v <= 24.0)) return false;
    out = v;
    return true;
}

}  // namespace

const std::vector<PlayerModel>& PlayerModel::all() {
    static const std::vector<PlayerModel> models = [] {
        PlayerModel idle;
        idle.name = "idle";
        for (double hour : {7.0, 11.0, 15.0, 19.0, 23.0}) idle.sessions.push_back({hour, 2.0});
        idle.spray = kSpray::kWhenDry;
        idle.rhythmSeconds = 0.6;

        PlayerModel active;
        active.name = "active";
        active.sessions = {{8.0, 20.0}, {12.5, 20.0}, {19.0, 30.0}, {22.0, 20.0}};
        active.spray = kSpray::kKeepItWet;
        active.rhythmSeconds = 0.4;

        PlayerModel video = active;
        video.name = "video";
        video.videosPerDay = -1;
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

std::string PlayerModel::describe() const {
    std::ostringstream out;
    out << "opens the game " << sessions.size() << " time" << (sessions.size() == 1 ? "" : "s") << " a day (";
    for (std::size_t i = 0; i < sessions.size(); ++i)
        out << (i ? ", " : "") << hourText(sessions[i].startHour) << " for " << sessions[i].minutes << " min";
    out << "); ";
    if (rhythmSeconds > 0.0) out << "pulls one ripe sprout every " << rhythmSeconds << " s";
    else out << "pulls every ripe sprout at once";
    switch (spray) {
        case kSpray::kNever: out << ", never sprays"; break;
        case kSpray::kWhenDry: out << ", sprays only a dry field"; break;
        case kSpray::kKeepItWet: out << ", keeps the field wet"; break;
    }
    if (videosPerDay < 0) out << ", out of sprays watches every video the day allows";
    if (videosPerDay > 0) out << ", out of sprays watches up to " << videosPerDay << " videos a day";
    if (sharesPerDay > 0) out << ", shares " << sharesPerDay << " time" << (sharesPerDay == 1 ? "" : "s") << " a day";
    out << (spendsYen ? ", spends in the laboratory after each session" : ", never spends");
    for (const DeviceWindow& w : device)
        out << "; the phone is " << w.state << " from " << hourText(w.fromHour) << " to " << hourText(w.toHour);
    return out.str();
}

void PlayerModel::spreadSessions(int count, double minutes, bool night) {
    sessions.clear();
    for (int i = 0; i < count; ++i) {
        double hour = 0.0;
        if (night) hour = 24.0 * i / count;
        else hour = count == 1 ? 12.0 : 7.0 + 16.0 * i / (count - 1);
        sessions.push_back({hour, minutes});
    }
}

bool PlayerModel::parseDeviceWindow(const std::string& text, DeviceWindow& out, std::string& error) {
    const auto at = text.find('@');
    const auto dash = text.find('-', at == std::string::npos ? 0 : at);
    error =
        "--device needs STATE@FROM-TO (hours 0 to 24), STATE one of reversed, shaken, battery-low, "
        "battery-full, dark, offline, volume-max; got '" +
        text + "'";
    if (at == std::string::npos || dash == std::string::npos) return false;
    DeviceWindow w;
    w.state = text.substr(0, at);
    bool known = false;
    for (const char* state : kDeviceStates) known = known || w.state == state;
    if (!known || !parseHour(text.substr(at + 1, dash - at - 1), w.fromHour) ||
        !parseHour(text.substr(dash + 1), w.toHour) || w.fromHour == w.toHour)
        return false;
    out = w;
    error.clear();
    return true;
}

bool PlayerModel::inDeviceState(const std::string& state, double hourOfDay) const {
    for (const DeviceWindow& w : device) {
        if (w.state != state) continue;
        const bool inside = w.fromHour < w.toHour ? hourOfDay >= w.fromHour && hourOfDay < w.toHour
                                                  : hourOfDay >= w.fromHour || hourOfDay < w.toHour;
        if (inside) return true;
    }
    return false;
}

}  // namespace simulate
