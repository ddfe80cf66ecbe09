#include "util/GameUtil.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "Manager/GameManager.h"
#include "SproutSettings.h"
#include "engine/HostBridge.h"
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

bool GameUtil::isValidVersion(const std::string& required) {
    return isValidVersion(required, GameManager::getInstance()->getAppVersion());
}

namespace {

// The number of one dot-separated part as atoi reads it; `text` moves past the part and its dot. An exhausted
// text reads 0 (a part the required version does not have).
int nextVersionPart(std::string_view& text, bool& exhausted) {
    if (exhausted) return 0;
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (dot == std::string_view::npos) {
        exhausted = true;
    } else {
        text.remove_prefix(dot + 1);
    }
    char digits[32];
    const std::size_t n = std::min(part.size(), sizeof digits - 1);
    part.copy(digits, n);
    digits[n] = '\0';
    return std::atoi(digits);
}

}  // namespace

// Compared part by part over the application's parts, without building strings: the lottery asks this for every
// kind at every draw.
bool GameUtil::isValidVersion(const std::string& required, const std::string& application) {
    std::string_view need(required), have(application);
    bool needDone = false, haveDone = false;
    while (!haveDone) {
        const int n = nextVersionPart(need, needDone);
        const int h = nextVersionPart(have, haveDone);
        if (n != h) return n < h;
    }
    return true;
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
        engine::HostBridge::callStaticVoidMethod(SPROUT_HOST_CLASS, "showMsg", "(Ljava/lang/String;)V",
                                                 getCheatMessage());
    }
    return true;
}

}  // namespace VDUtil
