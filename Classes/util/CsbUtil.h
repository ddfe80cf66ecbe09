// VDUtil::CsbUtil: small helpers for layouts: diagnostics, moving a node, swapping a sprite's picture, colours
// from "#RRGGBB" texts, and the background layout file of a laboratory grade.
//
// Stateless; engine thread only (textures and nodes belong to it).
#pragma once

#include "engine/Types.h"

#include <string>

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace VDUtil {

class CsbUtil {
public:
    // Logs "child: NAME" for each direct child.
    static void printChildNames(engine::Node* node);
    static void updateTargetPositionYBy(engine::Node* node, float dy);
    // Shows the whole picture of `fileName` on the sprite; false (and the sprite as it was) when it cannot load.
    static bool replaceImage(engine::Sprite* sprite, const std::string& fileName);
    // replaceImage, then scales the sprite evenly so the picture fits inside `box` (points); false as replaceImage.
    static bool replaceImageFitting(engine::Sprite* sprite, const std::string& fileName, const engine::Size& box);
    // A window taller than a background picture shows more of its sky: the picture's top rows, stretched from its
    // top edge up to `screenTop` (scene points), as a child "sky" of the picture. Nothing when the picture reaches.
    static void extendSkyToTop(engine::Sprite* picture, float screenTop);
    // A panel taller than its background picture shows more of its ground: the picture's bottom rows, stretched
    // from its bottom edge `depth` points (of the picture's parent) down, as a child "ground" of the picture.
    // Nothing when `depth` is not positive.
    static void extendGroundDown(engine::Sprite* picture, float depth);
    // "#ED3800" or "ED3800" → (237, 56, 0). Text that is not hexadecimal reads as far as it is (nothing: black).
    static engine::Color3B convertHexToColor3B(const std::string& text);
    // "background/bg_NN.csb" with NN = grade - 1, two digits (grade 1 → "bg_00").
    static std::string getBackgroundCsbFileName(int laboratoryGrade);
};

}  // namespace VDUtil
