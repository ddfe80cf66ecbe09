// The host class every bridge calls, by its fully qualified name (a build setting), and small helpers shared by the
// NativeExt bridges. Engine thread.
#pragma once

#include "SproutSettings.h"

#include <string>

namespace NativeExt {

// One string for every call (the field asks the host about the device at every frame).
inline const std::string& hostClassName() {
    static const std::string name = SPROUT_HOST_CLASS;
    return name;
}

}  // namespace NativeExt
