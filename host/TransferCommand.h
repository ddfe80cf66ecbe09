// The data transfer on the command line, for scripts and tests: `--transfer-issue PASSWORD` uploads the game saved
// in the data folder and prints "transfer-id: ID" and "expires: YYYY-MM-DD"; `--transfer-restore ID PASSWORD`
// replaces the game in the data folder with the transferred one (whole or not there). Both speak to the ranking
// service of --ranking-url, without a window, a game or a log file; a failure is said on the standard error, exit 1,
// and a refused restore leaves the folder as it was.
//
// Called by runSprout with the data folder's lock held. Main thread, which is the engine thread for the run.
#pragma once

#include "Options.h"

namespace host {

int runTransferCommand(const Options& options);

}  // namespace host
