// Filled by name from the loaded library, so the names here are WebKit's own, not the table's.
#define SPROUT_WEBKIT_LOADER
#include "WebKitLibrary.h"

#include "engine/Log.h"

#include <dlfcn.h>

namespace host {

WebKitApi g_webKit;

bool loadWebKit() {
    static const bool loaded = [] {
        void* library = dlopen("libwebkit2gtk-4.1.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!library) {
            const char* why = dlerror();
            engine::Log::warning("web view: WebKitGTK cannot be loaded (%s); pages cannot show", why ? why : "?");
            return false;
        }
#define SPROUT_WEBKIT_RESOLVE(name)                                                      \
    g_webKit.name = reinterpret_cast<decltype(g_webKit.name)>(dlsym(library, #name));    \
    if (!g_webKit.name) {                                                                \
        engine::Log::warning("web view: WebKitGTK has no %s; pages cannot show", #name); \
        return false;                                                                    \
    }
        SPROUT_WEBKIT_FUNCTIONS(SPROUT_WEBKIT_RESOLVE)
#undef SPROUT_WEBKIT_RESOLVE
        return true;
    }();
    return loaded;
}

}  // namespace host
