// The layout loader (.csb): a node tree and its timeline built from bytes, then dropped.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/LayoutLoader.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Timeline.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sprout::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Each entry point reads the same raw bytes by itself, so this runs even for input that gives
    // no node.
    engine::LayoutLoader::getSpriteSheets(bytes);
    if (engine::Node* node = engine::LayoutLoader::createNodeFromData(bytes, "fuzz.csb")) {
        if (engine::Timeline* timeline = engine::LayoutLoader::createTimelineFromData(bytes, "fuzz.csb")) {
            // Attached to the node and moved to frame 0, so the timeline is used and not just
            // built.
            node->runAction(timeline);
            timeline->gotoFrameAndPause(0);
        }
    }
    // Clearing the pool for each input keeps autoreleased objects from piling up across runs.
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
