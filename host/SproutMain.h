// The `sprout` executable's whole run: options, the notification runner (--notify-due), the data directory and
// log, the desktop host, the game's launch, the frame loop (headless: fixed delta, no sleeping; window: paced to
// the frame rate), the play script, signals, and quitting through the game's background sequence so a normal
// exit never leaves the game half-saved. main.cpp only calls runSprout. Main (engine) thread.
#pragma once

#include <string>
#include <vector>

namespace host {

int runSprout(const std::vector<std::string>& args);

}  // namespace host
