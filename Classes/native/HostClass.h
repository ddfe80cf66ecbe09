// The host class every bridge calls, by its fully qualified name (a build setting), and small helpers shared by the
// NativeExt bridges. Engine thread.
#pragma once

#include "SproutSettings.h"

namespace NativeExt {

inline const char* hostClassName() { return SPROUT_HOST_CLASS; }

}  // namespace NativeExt
