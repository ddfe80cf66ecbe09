// The validator on broken fixture layouts: each fault is found and named with its file and node, and the loader
// refuses to build what the validator rejects.
#include "LayoutFixture.h"

#include "engine/LayoutLoader.h"
#include "engine/LayoutValidator.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::LayoutIssue;
using engine::LayoutValidator;

// Runs the validator over layout files and in-memory documents and compares its issues, turned
// into text, with the exact wording expected. The file cases compare the whole list, so the number
// and order of issues count; the document cases compare just the first issue. The last test sends
// broken files through the loader instead and reads the reasons back from the log.
class LayoutValidatorTest : public sprout_test::LayoutTest {};

// Plain strings can be compared as whole vectors, and a mismatch prints as readable messages.
std::vector<std::string> describe(const std::vector<LayoutIssue>& issues) {
    std::vector<std::string> lines;
    for (const LayoutIssue& issue : issues) lines.push_back(issue.toString());
    return lines;
}

TEST_F(LayoutValidatorTest, GoodFixturesPass) {
    for (const char* file : {"timeline_basic.csb", "badge.csb"}) {
        // Comparing with an empty list, rather than asking whether it is empty, makes a failure
        // print the issues that were found.
        EXPECT_EQ(describe(LayoutValidator::validateFile(file)), std::vector<std::string>{}) << file;
    }
}

TEST_F(LayoutValidatorTest, EachBrokenFixtureNamesFileNodeAndFault) {
    // One file may hold several faults, and validation goes on after the first: broken_tracks.csb
    // yields three. The range cases sit close to the edge, as with a keyframe at frame 31 where
    // the timeline ends at 30.
    const struct {
        const char* file;
        std::vector<std::string> expected;
    } cases[] = {
        {"broken_unknown_type.csb", {"broken_unknown_type.csb: node \"panel/icon\": unknown node type \"Sprit\""}},
        {"broken_unknown_property.csb",
         {"broken_unknown_property.csb: node \"btn_close\": unknown property \"colour\" for type Node",
          "broken_unknown_property.csb: node \"btn_close\": property \"opacity\" must be a whole number from 0 to "
          "255"}},
        {"broken_duplicate_animation.csb", {"broken_duplicate_animation.csb: duplicate animation name \"show\""}},
        {"broken_range.csb",
         {"broken_range.csb: animation \"hide\" frames 20-45 lie outside the timeline (0-30)",
          "broken_range.csb: node \"box\": opacity keyframe at frame 31 lies outside the timeline (0-30)"}},
        {"broken_tracks.csb",
         {"broken_tracks.csb: node \"ghost\": a track names a node the layout does not have",
          "broken_tracks.csb: node \"box\": a Node node cannot animate \"spriteFrame\"",
          "broken_tracks.csb: node \"box\": position keyframes must be in rising frame order (frame 5)"}},
        {"broken_embeds_missing.csb",
         {"broken_embeds_missing.csb: node \"particle_spray\": particle file \"no_such_particle.plist\" not found",
          "broken_embeds_missing.csb: node \"header\": embedded layout \"no_such_layout.csb\" not found",
          "broken_embeds_missing.csb: node \"badge\": embedded layout \"badge.csb\" has no animation \"wobble\""}},
        {"broken_cycle_a.csb", {"broken_cycle_b.csb: node \"to_a\": layout \"broken_cycle_a.csb\" embeds itself"}},
        {"no_such_file.csb", {"no_such_file.csb: file not found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Validation follows embedded layouts. Checking broken_cycle_a.csb therefore reports the
        // fault under broken_cycle_b.csb, whose node "to_a" closes the circle.
        EXPECT_EQ(describe(LayoutValidator::validateFile(c.file)), c.expected);
    }
}

TEST_F(LayoutValidatorTest, DocumentLevelFaults) {
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {"", "x.csb: the file is empty"},
        {"{\"format\": ", "x.csb: not a JSON object"},
        {R"({"format": "other", "version": 1, "root": {"type": "Node"}})",
         "x.csb: \"format\" must be \"sprout-layout\""},
        {R"({"format": "sprout-layout", "version": 1})", "x.csb: the layout has no \"root\" node"},
        {R"({"format": "sprout-layout", "version": 1, "root": {"type": "Node"}, "extra": 1})",
         "x.csb: unknown field \"extra\""},
        {R"({"format": "sprout-layout", "version": 1, "root": {"type": "Layout"}})",
         "x.csb: node \"(root)\": Layout needs the property \"file\""},
        {R"({"format": "sprout-layout", "version": 1, "root": {"type": "Node"}, "timeline": {"frameRate": 0}})",
         "x.csb: timeline \"frameRate\" must be a number above 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // "x.csb" is just the name that messages begin with; the content comes from c.json.
        const auto lines = describe(LayoutValidator::validateData(c.json, "x.csb"));
        // front() on an empty vector is undefined, so a document that wrongly passes has to stop
        // the test here.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.expected);
    }
}

TEST_F(LayoutValidatorTest, LoaderRefusesWhatTheValidatorRejectsAndSaysWhy) {
    std::vector<std::string> logged;
    // The lambda captures nothing and gets the address of logged through the sink's context
    // pointer, so logged must outlive the registration.
    const int sink = engine::Log::addSink(
        [](engine::LogLevel, std::string_view line, void* out) {
            // The line arrives as a view, so it is copied into a string of its own to be read
            // after the call.
            static_cast<std::vector<std::string>*>(out)->emplace_back(line);
        },
        &logged);
    // The errors below are expected, so they are kept out of the test output; the sink still
    // receives them.
    engine::Log::setStderrEnabled(false);
    EXPECT_EQ(engine::LayoutLoader::createNode("broken_unknown_type.csb"), nullptr);
    EXPECT_EQ(engine::LayoutLoader::createNode("broken_cycle_a.csb"), nullptr);
    EXPECT_EQ(engine::LayoutLoader::createTimeline("broken_duplicate_animation.csb"), nullptr);
    EXPECT_EQ(engine::LayoutLoader::createNode("no_such_file.csb"), nullptr);
    // Both log settings reach beyond this test and must be undone. The checks above use EXPECT,
    // not ASSERT, so a failure there still gets to these two lines.
    engine::Log::setStderrEnabled(true);
    engine::Log::removeSink(sink);
    // Searching for a part of the line keeps the test independent of whatever the log puts around
    // the message.
    auto mentions = [&](const std::string& text) {
        return std::any_of(logged.begin(), logged.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("broken_unknown_type.csb: node \"panel/icon\": unknown node type \"Sprit\""));
    EXPECT_TRUE(mentions("layout \"broken_cycle_a.csb\" embeds itself"));
    EXPECT_TRUE(mentions("no_such_file.csb"));
}

}  // namespace
