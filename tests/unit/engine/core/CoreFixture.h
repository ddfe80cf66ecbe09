// Shared fixture for the engine core tests: a clean director before and after each test, and a node that records
// its lifecycle callbacks into a shared journal.
#pragma once

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sprout_test {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance()->reset(); }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    static engine::Director* director() { return engine::Director::getInstance(); }
    // Journal nodes write here; it outlives the director reset in TearDown.
    std::vector<std::string> journal;
    // Runs `frames` frames of `dt` seconds each.
    static void step(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) director()->mainLoop(dt);
    }
};

class JournalNode : public engine::Node {
public:
    static JournalNode* create(const std::string& name, std::vector<std::string>* journal) {
        auto* node = new JournalNode(journal);
        node->setName(name);
        node->autorelease();
        return node;
    }
    void onEnter() override { m_journal->push_back("enter " + getName()); }
    void onExit() override { m_journal->push_back("exit " + getName()); }
    void onEnterTransitionDidFinish() override { m_journal->push_back("entered " + getName()); }
    void onExitTransitionDidStart() override { m_journal->push_back("leaving " + getName()); }

private:
    explicit JournalNode(std::vector<std::string>* journal) : m_journal(journal) {}
    std::vector<std::string>* m_journal;
};

class JournalScene : public engine::Scene {
public:
    static JournalScene* create(const std::string& name, std::vector<std::string>* journal) {
        auto* scene = new JournalScene(journal);
        scene->init();
        scene->setName(name);
        scene->autorelease();
        return scene;
    }
    void onEnter() override { m_journal->push_back("enter " + getName()); }
    void onExit() override { m_journal->push_back("exit " + getName()); }
    void onEnterTransitionDidFinish() override { m_journal->push_back("entered " + getName()); }
    void onExitTransitionDidStart() override { m_journal->push_back("leaving " + getName()); }

private:
    explicit JournalScene(std::vector<std::string>* journal) : m_journal(journal) {}
    std::vector<std::string>* m_journal;
};

// Counts live instances, to see that nothing is leaked or kept alive.
class CountedNode : public engine::Node {
public:
    static CountedNode* create() {
        auto* node = new CountedNode();
        node->autorelease();
        return node;
    }
    static int live;

protected:
    CountedNode() { ++live; }
    ~CountedNode() override { --live; }
};

}  // namespace sprout_test
