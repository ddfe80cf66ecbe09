// The layouts of the laboratory, its popups, the settings, consent and more-apps popups and the debug screen:
// each validates and has every node and animation their code asks for, and the laboratory's pictures of every
// grade are there (the common contract test covers the files the layouts name).
#include "LayoutContract.h"
#include "SceneFixture.h"

#include "engine/FileUtils.h"
#include "engine/LayoutLoader.h"
#include "engine/LayoutValidator.h"
#include "engine/Node.h"
#include "engine/Timeline.h"

#include <cstdio>
#include <map>

using scenetest::SceneTest;

namespace {

using Contract = sprout_test::LayoutContract;
using sprout_test::findLayoutNode;

// Tables here pair each layout file with the node paths and animation names it must contain, and
// one test runs every pair through expectLayoutMeets. Paths repeated within a layout are generated
// by a helper or loops instead of being written out. The test then checks the numbered thumbnails,
// which are looked up as files rather than through a layout. This helper lists the paths of one
// pirrin cell, with its five rank nodes, under the given prefix.
std::vector<std::string> cell(const std::string& prefix) {
    std::vector<std::string> nodes;
    for (const char* name :
         {"text_number", "text_name", "panel_pirrin/pirrin", "text_get", "btn_select", "text_select"})
        nodes.push_back(prefix + name);
    for (int i = 0; i < 5; ++i) nodes.push_back(prefix + "node_rank/rank_" + std::to_string(i));
    return nodes;
}

const std::map<std::string, Contract>& contracts() {
    // Built once on first use and kept for the whole run, so the returned reference stays valid.
    // Keys are real file names and must match them to the letter. In each entry the first list
    // holds nodes, the second animations; an empty list asks for nothing of that kind.
    static const std::map<std::string, Contract> table = [] {
        std::map<std::string, Contract> t;
        t["labo_scene.csb"] = {{"panel_bg", "list_view_0", "list_view_1", "tab/btn_grade", "tab/btn_labo", "fade",
                                "fade_front", "common_header/nav_0", "common_header/nav_1", "common_header/nav_2",
                                "common_header/btn_back", "common_header/badge_0", "common_header/badge_1"},
                               {}};
        t["labo_tab.csb"] = {{"btn_grade", "btn_labo"}, {"tab_labo", "tab_grade"}};
        t["labo_contents_ohter.csb"] = {{"btn_more", "btn_wall"}, {}};
        // One row holds two cells side by side, so the same paths are asked for under contents_0/
        // and contents_1/.
        Contract row{cell("contents_0/"), {}};
        for (const auto& path : cell("contents_1/")) row.nodes.push_back(path);
        t["labo_contents_pirrin.csb"] = row;
        t["labo_contents_grade.csb"] = {
            {"node_next/badge_0/text_grade_0", "node_next/badge_1/text_grade_1", "text_grade_3", "text_grade_name",
             "info_0/text_cost", "info_1/text_cash", "node_thumb/thumb", "btn_ok"},
            {"labo", "labo_max"}};
        // The layout shows two ranks, before the loop below adds their parts: info_0 and info_1
        // each get five nodes, whose names repeat the group number, as in rank_1_4 under
        // node_rank_1.
        Contract research{
            {"popup_bg/panel_pirrin/pirrin_image", "popup_bg/panel_pirrin/pirrin_rank_0",
             "popup_bg/panel_pirrin/pirrin_rank_1", "popup_bg/text_number", "popup_bg/text_name",
             "popup_bg/info_0/text_get_0", "popup_bg/info_1/text_get_1", "popup_bg/info_2/text_cost",
             "popup_bg/info_3/text_cash", "popup_bg/btn_close_0", "popup_bg/btn_close_1", "popup_bg/btn_ok"},
            {"show", "loop", "labo", "loop_labo", "hide", "hide_labo"}};
        for (int i = 0; i < 5; ++i) {
            research.nodes.push_back("popup_bg/info_0/node_rank_0/rank_0_" + std::to_string(i));
            research.nodes.push_back("popup_bg/info_1/node_rank_1/rank_1_" + std::to_string(i));
        }
        t["popup_labo_pirrin.csb"] = research;
        t["popup_labo_grade.csb"] = {{"popup_bg/text_grade", "popup_bg/text_name", "popup_bg/text_description",
                                      "popup_bg/grade_thumb", "popup_bg/btn_close"},
                                     {"show", "hide", "show_record", "hide_record"}};
        t["popup_setting.csb"] = {
            {"setting_bg/check_push", "setting_bg/slider_se", "setting_bg/slider_bgm", "setting_bg/btn_close"},
            {"show", "hide"}};
        t["popup_push.csb"] = {{"share_bg/text_description", "share_bg/btn_close", "share_bg/btn_ok"},
                               {"show", "loop", "hide"}};
        Contract more{{"more_bg/btn_close"}, {"show", "hide"}};
        // App buttons are numbered from 1, unlike the rank nodes, which start at 0.
        for (int i = 1; i <= 5; ++i) more.nodes.push_back("more_bg/btn_app_" + std::to_string(i));
        t["popup_more.csb"] = more;
        t["debug_scene.csb"] = {{"btn_labo", "btn_main"}, {}};
        return t;
    }();
    return table;
}

}  // namespace

TEST_F(SceneTest, LaboratoryAndSettingsLayoutsHaveWhatTheirCodeAsksFor) {
    // Each layout is checked in turn; a missing root or timeline ends the check of that layout
    // alone, and the loop goes on to the next.
    for (const auto& [file, contract] : contracts()) sprout_test::expectLayoutMeets(file, contract);
    // The grade tab's and the grade card's pictures of every grade, and the top grade's.
    for (int grade = 1; grade <= 14; ++grade) {
        // Grades count from 1 and files from 00, so grade 14 asks for thumb_13. The suffix _0 is
        // the tab's picture and _1 the card's. Each name takes 20 characters, well within the 40.
        char tab[40], card[40];
        std::snprintf(tab, sizeof tab, "thumb/thumb_%02d_0.jpg", grade - 1);
        std::snprintf(card, sizeof card, "thumb/thumb_%02d_1.jpg", grade - 1);
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(tab)) << tab;
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(card)) << card;
    }
}
