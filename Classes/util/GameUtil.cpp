#include "util/GameUtil.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "SproutSettings.h"
#include "HostMethods.h"
#include "engine/Log.h"
#include "util/StringUtil.h"
#include "util/TimeUtil.h"

namespace VDUtil {
namespace {

GameUtil::CheatPopupHandler& cheatHandler() {
    static GameUtil::CheatPopupHandler handler;
    return handler;
}

// Set once the player has been told about the current untrusted spell; cleared when the clock is trusted again.
bool g_cheatMessageShown = false;

}  // namespace

namespace {

// The number of one dot-separated part as atoi reads it (leading blanks, a sign, then digits up to the first other
// character; a value past long's range clamps as strtol does before the narrowing to int); `text` moves past the
// part and its dot. An exhausted text reads 0 (a part the required version does not have).
int nextVersionPart(std::string_view& text, bool& exhausted) {
    if (exhausted) return 0;
    const auto dot = text.find('.');
    std::string_view part = text.substr(0, dot);
    if (dot == std::string_view::npos) {
        exhausted = true;
    } else {
        text.remove_prefix(dot + 1);
    }
    // atoi stops at the part's end like at a NUL; the old copy was cut at 31 characters.
    part = part.substr(0, 31);
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || (part[i] >= '\t' && part[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
    constexpr unsigned long long kLimit = static_cast<unsigned long long>(std::numeric_limits<long>::max());
    const unsigned long long limit = kLimit + (negative ? 1 : 0);
    unsigned long long value = 0;
    bool clamped = false;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        const auto digit = static_cast<unsigned long long>(part[i] - '0');
        if (clamped || value > (limit - digit) / 10) {
            clamped = true;
        } else {
            value = value * 10 + digit;
        }
    }
    long result = 0;
    if (clamped) {
        result = negative ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
    } else if (negative) {
        result = value == kLimit + 1 ? std::numeric_limits<long>::min() : -static_cast<long>(value);
    } else {
        result = static_cast<long>(value);
    }
    return static_cast<int>(result);
}

}  // namespace

namespace {

// Compared part by part over the application's parts, without building strings.
bool compareVersions(const std::string& required, const std::string& application) {
    std::string_view need(required), have(application);
    bool needDone = false, haveDone = false;
    while (!haveDone) {
        const int n = nextVersionPart(need, needDone);
        const int h = nextVersionPart(have, haveDone);
        if (n != h) return n < h;
    }
    return true;
}

}  // namespace

bool GameUtil::isValidVersion(const std::string& required, const std::string& application) {
    // The lottery asks this for every kind at every draw, with the few versions the catalogue names: each one's
    // verdict is kept while the application's version stays.
    thread_local std::string knownApplication;
    thread_local std::unordered_map<std::string, bool> verdicts;
    if (application != knownApplication) {
        verdicts.clear();
        knownApplication = application;
    }
    if (const auto known = verdicts.find(required); known != verdicts.end()) return known->second;
    const bool valid = compareVersions(required, application);
    if (verdicts.size() >= 256) verdicts.clear();
    verdicts.emplace(required, valid);
    return valid;
}

const std::string& GameUtil::getCheatMessage() {
    static const std::string message =
        "端末の時刻が正しくないため、期間限定の機能をご利用いただけません。端末の日付と時刻を正しく設定してください。";
    return message;
}

void GameUtil::setCheatPopupHandler(CheatPopupHandler handler) { cheatHandler() = std::move(handler); }

bool GameUtil::showCheatPopupIfPossible() {
    if (TimeUtil::isConsistedWithTheTime()) {
        g_cheatMessageShown = false;
        return false;
    }
    if (g_cheatMessageShown) return false;
    g_cheatMessageShown = true;
    engine::Log::warning("device clock is not trusted; time-limited features are off");
    if (cheatHandler()) {
        cheatHandler()(getCheatMessage());
    } else {
        HostMethods::showMsg(getCheatMessage());
    }
    return true;
}

}  // namespace VDUtil
