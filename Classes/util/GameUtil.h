// VDUtil::GameUtil: version checks and the user message of the device-clock check.
//
// Engine thread only.
#pragma once

#include <functional>
#include <string>

namespace VDUtil {

class GameUtil {
public:
    // Whether the application version `application` is at least `required`: parts split at runs of ".", compared
    // numerically for each part of `application`; a part missing from `required` counts as 0.
    static bool isValidVersion(const std::string& required, const std::string& application);

    // When the device clock is not trusted, tells the player once per untrusted spell: through the handler a
    // scene installed, or the host's message box when none is. Returns whether the message was given.
    static bool showCheatPopupIfPossible();
    using CheatPopupHandler = std::function<void(const std::string& message)>;
    static void setCheatPopupHandler(CheatPopupHandler handler);
    // The message shown to the player.
    static const std::string& getCheatMessage();
};

}  // namespace VDUtil
