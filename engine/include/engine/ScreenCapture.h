// ScreenCapture: saves what the player sees to a PNG or JPEG file (chosen by the extension) in the writable
// directory, in a window and headless alike.
//
// captureScreen takes the picture when the frame being drawn is finished (with the director's renderer), or, when
// the director draws nothing (no renderer), draws the running scene once offscreen at the frame size. Either way
// `done(succeeded, fullPath)` runs on the engine thread at the start of a later frame, never inside the call, and
// exactly once. Engine thread only.
#pragma once

#include "engine/Image.h"

#include <functional>
#include <string>

namespace engine {

class Node;

class ScreenCapture {
public:
    using Callback = std::function<void(bool succeeded, const std::string& outputFile)>;

    // `filename` is relative to the writable directory (or absolute). It must end in .png, .jpg or .jpeg.
    static void captureScreen(Callback done, const std::string& filename);
    // Draws `node` (with its subtree, at its place in the scene) offscreen at the frame size and returns the picture;
    // empty on failure.
    static Image captureNode(Node* node);
    // Where captureScreen writes `filename`.
    static std::string outputPathFor(const std::string& filename);
};

}  // namespace engine
