#include "util/GameUtil.h"

#include <cstdlib>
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

bool GameUtil::isValidVersion(const std::string& required, const std::string& application) {
    const auto requiredParts = StringUtil::split(required, ".");
    const auto applicationParts = StringUtil::split(application, ".");
    for (size_t i = 0; i < applicationParts.size(); ++i) {
        const int need = i < requiredParts.size() ? std::atoi(requiredParts[i].c_str()) : 0;
        const int have = std::atoi(applicationParts[i].c_str());
        if (need != have) return need < have;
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
