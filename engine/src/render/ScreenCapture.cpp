/*
 * Saves the running scene's picture to a file and renders single nodes into images. When the
 * director has a renderer, captureScreen waits for that renderer's next drawn frame; otherwise it
 * draws the scene at once into a temporary offscreen renderer. Either way the outcome reaches the
 * callback through finish, while captureNode returns its image directly.
 */
#include "engine/ScreenCapture.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <cmath>
#include <memory>

namespace engine {

namespace {

void finish(ScreenCapture::Callback done, bool ok, const std::string& path) {
    if (!done) return;
    // The callback is handed to the director to run, not called from here.
    Director::getInstance()->runOnEngineThread([done = std::move(done), ok, path]() { done(ok, path); });
}

bool save(const Image& picture, const std::string& path) {
    if (picture.isEmpty()) {
        Log::error("ScreenCapture: nothing was drawn to save as \"%s\"", path.c_str());
        return false;
    }
    return picture.saveToFile(path);
}

std::unique_ptr<Renderer> offscreenAtFrameSize() {
    Director* director = Director::getInstance();
    Size frame = director->getFrameSize();
    // Without a frame size the visible size stands in; if that is empty too, callers get null.
    if (frame.width <= 0 || frame.height <= 0) frame = director->getVisibleSize();
    if (frame.width <= 0 || frame.height <= 0) return nullptr;
    auto renderer = Renderer::createOffscreen(int(std::lround(frame.width)), int(std::lround(frame.height)));
    if (renderer) renderer->setPointScale(director->getContentScale());
    return renderer;
}

}  // namespace

std::string ScreenCapture::outputPathFor(const std::string& filename) {
    // Absolute paths are kept; others go below the writable directory.
    if (!filename.empty() && filename.front() == '/') return filename;
    return FileUtils::getInstance()->getWritablePath() + filename;
}

void ScreenCapture::captureScreen(Callback done, const std::string& filename) {
    const std::string path = outputPathFor(filename);
    if (filename.empty() || !Image::formatForPath(path, nullptr)) {
        Log::error("ScreenCapture: \"%s\" is not a .png, .jpg or .jpeg file name", filename.c_str());
        finish(std::move(done), false, path);
        return;
    }
    Director* director = Director::getInstance();
    if (Renderer* renderer = director->getRenderer()) {
        // The path is settled now, but drawing and saving happen later, so failures show up in the
        // callback.
        renderer->requestCapture([done, path](const Image& picture) { finish(done, save(picture, path), path); });
        return;
    }
    Scene* scene = director->getRunningScene();
    auto renderer = offscreenAtFrameSize();
    if (!scene || !renderer) {
        Log::error("ScreenCapture: no running scene to capture");
        finish(std::move(done), false, path);
        return;
    }
    renderer->renderFrame(scene);
    finish(std::move(done), save(renderer->readPixels(), path), path);
}

Image ScreenCapture::captureNode(Node* node) {
    if (!node) return Image();
    auto renderer = offscreenAtFrameSize();
    if (!renderer) return Image();
    const Node* parent = node->getParent();
    // Visiting starts at the node itself, so its parent's transform is passed in to keep it at its
    // place in the world.
    const AffineTransform parentTransform = parent ? parent->getNodeToWorldTransform() : AffineTransform::IDENTITY;
    renderer->beginFrame();
    node->visit(renderer.get(), parentTransform, DrawParams());
    renderer->endFrame();
    return renderer->readPixels();
}

}  // namespace engine
