// The layouts of the record book, the ranking screens and their popups: each validates and has every node and
// animation their code asks for (the common contract test covers the field's layouts and the files they name).
#include "LayoutContract.h"
#include "SceneFixture.h"

#include "engine/LayoutLoader.h"
#include "engine/LayoutValidator.h"
#include "engine/Node.h"
#include "engine/Timeline.h"

#include <map>

using scenetest::SceneTest;

namespace {

using Contract = sprout_test::LayoutContract;
using sprout_test::findLayoutNode;

// Checks that the layouts of the record, ranking and popup screens hold the nodes and animations
// listed for them. The table maps a layout file name to a contract of two lists, node paths first
// and animation names second. The test walks the table and hands each pair to the shared contract
// check, then loads one timeline itself to measure its length. The bare file names rely on the
// search paths that the fixture's SetUp installs, so the check has to run inside a SceneTest case.
const std::map<std::string, Contract>& contracts() {
    // Built on the first call and shared by later ones. An entry with two empty lists, such as
    // record_trophy_contents_0.csb, asks for no node or animation, but its file still goes through
    // the check. A node that a screen newly depends on must be added here, or its loss from the
    // layout goes unnoticed. Give each file one entry: a map keeps a single value per key, so a
    // second contract for the same file would not be merged with the first.
    static const std::map<std::string, Contract> table = {
        {"record_scene.csb",
         {{"panel_bg", "tab", "detail/medal", "detail/text_name", "detail/text_description", "detail/text_per",
           "list_view_0", "list_view_1", "common_header/nav_0", "common_header/nav_1", "common_header/nav_2",
           "common_header/btn_back", "fade", "fade_front"},
          {}}},
        {"record_tab.csb", {{"//btn_medal", "//btn_trophy", "//btn_setting"}, {"tab_medal", "tab_trophy"}}},
        {"record_medal_contents.csb",
         {{"contents_0/btn", "contents_1", "contents_2", "contents_3", "contents_4/medal"}, {}}},
        {"record_medal_contents_body.csb",
         {{"medal", "badge", "select", "btn", "lock"}, {"medal_hide", "medal_show", "medal_empty"}}},
        {"record_trophy_contents_0.csb", {{}, {}}},
        {"record_trophy_contents_1.csb", {{"contents_0/trophy", "contents_1", "contents_2", "contents_3/btn"}, {}}},
        {"record_trophy_contents_1_empty.csb", {{}, {}}},
        {"record_trophy_contents_body.csb", {{"trophy", "text_ranking", "btn"}, {"trophy_hide", "trophy_show"}}},
        {"record_trophy_contents_2.csb",
         {{"btn_ranking", "//thumb", "//text_grade", "//text_name", "//btn_left", "//btn_right", "//btn_thumb",
           "//text_cash", "//text_total", "//text_pirrin", "//text_date"},
          {}}},
        {"popup_trophy.csb",
         {{"node_popup/particle_confetti", "node_popup/trophy/particle_star", "node_popup/trophy/text_ranking",
           "node_popup/trophy/text_name", "node_popup/trophy/trophy_image", "node_popup/trophy_title/logo",
           "node_popup/light", "node_popup/balloon", "//btn_share", "//btn_close"},
          {"popup_get_action", "popup_get_show_1", "popup_get_hide", "popup_show"}}},
        {"common_light.csb", {{}, {"light_loop"}}},
        {"ranking_scene.csb", {{"listview", "ranking_header/btn_back", "fade", "fade_front"}, {}}},
        {"ranking_contents_0.csb",
         {{"ranking_logo", "text_date", "panel_pirrin/pirrin", "text_pirrin", "btn_class", "btn_lobi", "btn_name",
           "text_name", "text_ranking", "text_count", "node_trophy/trophy_0", "node_trophy/trophy_1",
           "node_trophy/trophy_2", "node_trophy/trophy_3"},
          {}}},
        {"ranking_contents_1.csb", {{"text_count", "text_name", "text_ranking", "crown_1", "crown_2", "crown_3"}, {}}},
        {"ranking_contents_2.csb", {{}, {}}},
        {"popup_ranking.csb",
         {{"share_bg/ranking_logo", "share_bg/text_date", "share_bg/panel_pirrin/pirrin", "share_bg/text_pirrin",
           "//btn_ok", "//btn_close"},
          {"show", "hide"}}},
        {"popup_ranking_class.csb",
         {{"share_bg/text_description", "share_bg/text_class_0", "share_bg/text_class_1", "share_bg/text_class_2",
           "share_bg/text_class_3", "share_bg/trophy_0", "share_bg/trophy_3", "//btn_close"},
          {"show", "hide"}}},
        {"popup_ranking_name.csb",
         {{"share_bg/text_description", "share_bg/text_field", "//btn_ok", "//btn_close"}, {"show", "hide"}}},
    };
    return table;
}

}  // namespace

TEST_F(SceneTest, RecordAndRankingLayoutsHaveWhatTheirCodeAsksFor) {
    // The map is sorted by key, so failures appear in alphabetical order of the files, not in the
    // order written above.
    for (const auto& [file, contract] : contracts()) sprout_test::expectLayoutMeets(file, contract);
    // The trophy reveal plays frame ranges of its own timeline: the drop, then the shine.
    engine::RefPtr<engine::Timeline> trophy(engine::LayoutLoader::createTimeline("popup_trophy.csb"));
    // Ends the test when no timeline could be made, because the next line dereferences the
    // pointer.
    ASSERT_TRUE(trophy);
    // A last frame of 175 fails and 176 or more passes. The animation names in the table cannot
    // show this, since a shortened timeline could still carry all of them.
    EXPECT_GE(trophy->getEndFrame(), 176);
}
