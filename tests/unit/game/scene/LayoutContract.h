// What a screen's code asks of its layouts, checked on the real files: the layout validates, names every node the
// code looks up and every animation it plays. Shared by the layout contract tests of the scenes.
#pragma once

#include "engine/LayoutLoader.h"
#include "engine/LayoutValidator.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sprout_test {

struct LayoutContract {
    std::vector<std::string> nodes;  // "//"-searched names, or "/"-joined paths from the root
    std::vector<std::string> animations;
};

inline engine::Node* findLayoutNode(engine::Node* root, const std::string& path) {
    if (path.rfind("//", 0) == 0) return root->getChildByName(path);
    engine::Node* node = root;
    size_t start = 0;
    while (node) {
        const size_t slash = path.find('/', start);
        node = node->getChildByName(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

// How a test builds a layout's node tree: by default a fresh tree from the file; the field's contract test builds it
// through the game's layout cache, as the scenes do.
using LayoutBuilder = engine::Node* (*)(const std::string& file);

// Every fault is a test failure naming the file (SCOPED_TRACE) and the missing node or animation.
inline void expectLayoutMeets(const std::string& file, const LayoutContract& contract,
                              LayoutBuilder build = &engine::LayoutLoader::createNode) {
    SCOPED_TRACE(file);
    std::string faults;
    for (const auto& issue : engine::LayoutValidator::validateFile(file)) faults += issue.toString() + "\n";
    EXPECT_EQ(faults, "");
    engine::RefPtr<engine::Node> root(build(file));
    ASSERT_TRUE(root);
    for (const auto& path : contract.nodes) EXPECT_NE(findLayoutNode(root.get(), path), nullptr) << path;
    engine::RefPtr<engine::Timeline> timeline(engine::LayoutLoader::createTimeline(file));
    ASSERT_TRUE(timeline);
    for (const auto& name : contract.animations) EXPECT_TRUE(timeline->isAnimationInfoExists(name)) << name;
}

}  // namespace sprout_test
