/*
 * Logs a failed assertion with its condition, message and source position before aborting the
 * process, and passes the engine-thread check on to EngineThreadQueue.
 */
#include "engine/Assert.h"

#include "engine/EngineThreadQueue.h"
#include "engine/Log.h"

#include <cstdlib>

namespace engine {

void assertionFailed(const char* condition, const char* message, const char* file, int line) {
    Log::error("assertion failed: %s (%s) at %s:%d", condition, message, file, line);
    std::abort();
}

bool isOnEngineThreadOrUnset() { return EngineThreadQueue::getInstance().isEngineThreadOrUnset(); }

}  // namespace engine
