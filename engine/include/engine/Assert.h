// SPROUT_ASSERT: a precondition a comment states, checked in debug builds. When `condition` is false it logs
// "assertion failed: CONDITION (MESSAGE) at FILE:LINE" through the engine's log and aborts, so a debugger or the
// core dump shows the caller that broke it. Release builds (NDEBUG) compile it to nothing: the condition is not
// evaluated, so it must have no effect the program relies on. Errors a player or a file can cause are never
// asserted: those are return values and log lines.
//
// SPROUT_ASSERT_ENGINE_THREAD(): the caller is on the engine thread (the one that drains EngineThreadQueue), for
// the classes whose header says "Engine thread only". Before any thread has been named the engine thread (a test
// that never drains) it holds on every thread.
//
// Any thread.
#pragma once

namespace engine {

// Logs the failure and aborts; never returns.
[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file, int line);
// True on the engine thread, and on every thread while none is named yet.
bool isOnEngineThreadOrUnset();

}  // namespace engine

#ifdef NDEBUG
#define SPROUT_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#else
#define SPROUT_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::engine::assertionFailed(#condition, message, __FILE__, __LINE__))
#endif

#define SPROUT_ASSERT_ENGINE_THREAD() SPROUT_ASSERT(::engine::isOnEngineThreadOrUnset(), "engine thread only")
