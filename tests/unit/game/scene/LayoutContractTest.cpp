// The layout contract over the built Resources tree: every layout the game names loads and validates, has every
// node and animation the code asks for, every picture and particle file any layout names exists, and every sound
// the game plays is there.
#include "LayoutContract.h"
#include "SceneFixture.h"

#include "Manager/LayoutCache.h"
#include "rules/Fever.h"

#include "engine/LayoutLoader.h"
#include "engine/LayoutValidator.h"
#include "engine/Node.h"
#include "engine/Timeline.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using scenetest::SceneTest;

namespace {

using Contract = sprout_test::LayoutContract;

// What the code looks up in each layout.
const std::map<std::string, Contract>& contracts() {
    static const std::map<std::string, Contract> table = [] {
        std::map<std::string, Contract> t;
        const std::vector<std::string> header = {"common_header/text_yen",
                                                 "common_header/text_yen_label",
                                                 "common_header/yen_bg",
                                                 "common_header/text_title",
                                                 "common_header/nav_0",
                                                 "common_header/nav_1",
                                                 "common_header/nav_2",
                                                 "common_header/btn_back",
                                                 "common_header/badge_0",
                                                 "common_header/badge_1",
                                                 "common_header/medal/btn_medal/text_name",
                                                 "common_header/medal/btn_medal/medal_default",
                                                 "common_header/ranking/btn_ranking",
                                                 "common_header/ranking/text_title",
                                                 "common_header/ranking/text_time",
                                                 "common_header/ranking/text_ranking",
                                                 "common_header/ranking/panel_pirrin/pirrin"};
        t["loading.csb"] = {{}, {"loading_loop"}};
        t["common_share_alert.csb"] = {
            {"alert_panel/alert_title", "alert_panel/alert_text", "alert_panel/alert_screenshot",
             "alert_panel/alert_field", "alert_panel/alert_button_send", "alert_panel/alert_button_cancel"},
            {"alert_show", "alert_hide"}};
        Contract main{{"fade",
                       "fade_front",
                       "node_spray",
                       "base/node_pirrin_field",
                       "base/base_default",
                       "base/particle_spray",
                       "base/particle_moist_up",
                       "base/particle_moist_down",
                       "main_footer/btn_spray",
                       "main_footer/btn_supply/text_supply_current",
                       "main_footer/btn_camera",
                       "main_footer/moist/moist_bar_front",
                       "main_footer/moist/moist_bar_back",
                       "main_footer/moist/moist_word",
                       "main_footer/moist/moist_icon",
                       "main_footer/text_spray_current",
                       "main_footer/text_spray_time",
                       "main_footer/movie_balloon",
                       "main_footer/camera_balloon",
                       "main_footer/recovery_balloon",
                       "main_footer/fever_chara",
                       "main_footer/fever_ui/fever_bar"},
                      {}};
        main.nodes.insert(main.nodes.end(), header.begin(), header.end());
        t["main_scene.csb"] = main;
        t["common_fade.csb"] = {{}, {"fade_in", "fade_out"}};
        t["common_medal.csb"] = {{"btn_medal/text_name", "btn_medal/medal_default"},
                                 {"medal_show", "medal_loop", "medal_hide"}};
        t["common_header.csb"] = {{}, {"yen_anime"}};
        t["main_ranking.csb"] = {{"btn_ranking"}, {"ranking_show", "ranking_hide"}};
        t["main_footer.csb"] = {{}, {"footer_fever", "footer_default"}};
        t["main_footer_moist.csb"] = {{}, {"moist_up", "moist_down"}};
        t["main_base.csb"] = {{}, {"moist_up", "moist_down"}};
        for (const char* balloon :
             {"main_footer_balloon_movie.csb", "main_footer_balloon_share.csb", "main_footer_balloon_recovery.csb"})
            t[balloon] = {{}, {"balloon_show", "balloon_hide"}};
        t["main_spray.csb"] = {{}, {"spray_start"}};
        t["main_fever.csb"] = {{}, {"fever_loop"}};
        t["main_pirrin.csb"] = {
            {"panel_mask/pirrin_body/node_pirrin/pirrin_image", "panel_mask/pirrin_body/node_pirrin/pirrin_rank",
             "panel_mask/pirrin_body/node_pirrin/node_fever", "panel_touch", "border_default"},
            {"border_wait", "border_pull", "border_grow"}};
        t["main_pirrin_body.csb"] = {
            {"node_pirrin/pirrin_image"},
            {"wait_0", "wait_1", "wait_2", "grow_0", "grow_1", "grow_2", "tap_began", "tap_release", "tap_pull"}};
        t["popup_pirrin.csb"] = {
            {"node_popup/particle_confetti", "node_popup/particle_cracker", "node_popup/panel_mask/pirrin",
             "node_popup/frame/bg_thumb", "node_popup/new_title", "node_popup/new_title_rare",
             "node_popup/node_ui/text_number", "node_popup/node_ui/text_name",
             "node_popup/node_ui/description_bg/text_description", "node_popup/node_ui/description_bg/special_head",
             "node_popup/node_ui/description_bg/text_special", "node_popup/node_ui/description_bg/special_mosaic",
             "node_popup/node_ui/btn_close", "node_popup/node_ui/btn_share", "node_popup/node_ui/btn_link/text",
             "node_popup/node_ui/balloon"},
            {"popup_new_show", "popup_new_loop", "popup_new_hide", "popup_show", "popup_loop", "popup_hide"}};
        t["common_balloon.csb"] = {{}, {"balloon_loop"}};
        t["popup_tutorial.csb"] = {{"tutorial_bg/text_tutorial", "tutorial_bg/btn_ok"},
                                   {"show", "page", "loop", "hide"}};
        t["popup_recovery.csb"] = {
            {"recovery_bg/text_current", "recovery_bg/text_max", "recovery_bg/btn_ok", "recovery_bg/btn_close"},
            {"show", "loop", "hide"}};
        t["tutorial_arrow.csb"] = {{}, {"push_up", "push_down", "slide"}};
        t["background/bg_fever.csb"] = {{"panel_bg", "base"}, {"bg_loop"}};
        t["background/bg_fever_effect.csb"] = {{"particle_0", "particle_1"},
                                               {"start_in", "start_out", "end_in", "end_out"}};
        for (int grade = 1; grade <= 14; ++grade) {
            char name[40];
            std::snprintf(name, sizeof name, "background/bg_%02d.csb", grade - 1);
            t[name] = {{"base", "mask/ad", "mask/bg_text/text_ad"}, {"bg_stop", "bg_close", "bg_open"}};
        }
        t["background/bg_lock.csb"] = {{"base"}, {"bg_stop"}};
        Contract book{{"fade", "fade_front", "list_view", "panel_detail/detail/text_per"}, {}};
        book.nodes.insert(book.nodes.end(), header.begin(), header.end());
        t["book_scene.csb"] = book;
        Contract detail{
            {"bg", "pirrin_main", "node_back/pirrin_current", "btn_left", "btn_right", "btn_detail", "text_per",
             "info_0/info_0_text_num", "info_0/info_0_text_name", "info_0/info_0_text_date", "info_0/info_0_text_get"},
            {"scroll_left", "scroll_right"}};
        for (int i = 0; i < 8; ++i) detail.nodes.push_back("node_back/pirrin_" + std::to_string(i));
        for (int i = 1; i <= 2; ++i)
            for (const char* field : {"text_num", "text_name", "text_description"})
                detail.nodes.push_back("info_" + std::to_string(i) + "/info_" + std::to_string(i) + "_" + field);
        t["book_detail.csb"] = detail;
        t["book_contents.csb"] = {{"selected", "text_num", "text_name", "btn"}, {}};
        t["book_contents_ad.csb"] = {{"text_description", "text_name", "btn"}, {}};
        t["popup_setting.csb"] = {{"setting_bg/slider_se", "setting_bg/slider_bgm", "setting_bg/check_push",
                                   "setting_bg/btn_transfer", "setting_bg/btn_close"},
                                  {"show", "hide"}};
        t["popup_transfer.csb"] = {
            {"transfer_bg/text_title", "transfer_bg/text_description", "transfer_bg/text_id_label",
             "transfer_bg/field_id", "transfer_bg/text_password_label", "transfer_bg/field_password",
             "transfer_bg/text_result", "transfer_bg/text_status", "transfer_bg/btn_issue", "transfer_bg/btn_restore",
             "transfer_bg/btn_start", "transfer_bg/btn_close"},
            {"show", "hide"}};
        return t;
    }();
    return table;
}

// Every file a layout or particle document names (pictures, embedded layouts, particles).
void collectFiles(const nlohmann::json& value, std::set<std::string>& out) {
    // Keys whose string value is a file name. A new widget property that names a file must be
    // added here, or the existence test will pass over it without a word.
    static const std::set<std::string> kFileKeys = {"texture",       "normal",
                                                    "pressed",       "disabled",
                                                    "background",    "backgroundSelected",
                                                    "cross",         "backgroundDisabled",
                                                    "crossDisabled", "bar",
                                                    "progressBar",   "ball",
                                                    "ballPressed",   "ballDisabled",
                                                    "file"};
    // Walks the whole document in depth, because layouts nest their nodes and a file may be named
    // at any level. Plain values end the descent, and the set keeps a name once however often it
    // occurs.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The type check lets a listed key hold an object or array instead; such a value is
            // not taken as a name but is still searched below.
            if (kFileKeys.count(it.key()) && it->is_string()) out.insert(it->get<std::string>());
            // Frame-by-frame animations name their pictures in the keyframes, beside a property
            // called spriteFrame, and not under one of the file keys. The contains check matters
            // because operator[] on a const json object must not be given a missing key; each
            // keyframe must likewise have a string value.
            if (it.key() == "property" && *it == "spriteFrame" && value.contains("keyframes"))
                for (const auto& key : value["keyframes"]) out.insert(key["value"].get<std::string>());
            collectFiles(*it, out);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) collectFiles(item, out);
    }
}

}  // namespace

TEST_F(SceneTest, EveryNamedLayoutLoadsValidatesAndHasWhatTheCodeAsksFor) {
    for (const auto& [file, contract] : contracts()) {
        // Nodes come from the layout cache, the way the scenes get them, so a fault in the cached
        // copy shows up as well. The lambda must capture nothing, or it would not convert to the
        // plain function pointer expected here.
        sprout_test::expectLayoutMeets(file, contract, [](const std::string& name) {
            return LayoutCache::getInstance()->getNodeFromCachedCsbData(name);
        });
    }
}

// The rules hold a fever's closing for as long as the scene's closing animation shows, so growth waits as long on
// the screen as headless; a new closing animation must come with a new closing time.
TEST_F(SceneTest, TheFeverClosesForAsLongAsItsClosingAnimationShows) {
    engine::RefPtr<engine::Timeline> timeline(engine::LayoutLoader::createTimeline("background/bg_fever_effect.csb"));
    // Stops before the timeline is dereferenced if the file did not load.
    ASSERT_TRUE(timeline);
    const auto closing = timeline->getAnimationInfo("end_in");
    // Frames divided by frames per second give seconds: 30 frames at 60 per second would be 0.5.
    // The cast comes before the division, so a fraction of a second is never cut off. The
    // comparison allows a few rounding steps, not a visible difference.
    EXPECT_FLOAT_EQ(static_cast<float>(closing.endFrame - closing.startFrame) / timeline->getFrameRate(),
                    Fever::kClosingSeconds);
}

TEST_F(SceneTest, EveryFileALayoutOrParticleNamesExists) {
    namespace fs = std::filesystem;
    // The root is fixed when the tests are compiled, so the built tree is walked whatever the
    // working directory is.
    const fs::path root = SPROUT_BUILD_RESOURCES_DIR;
    int documents = 0;
    for (const char* folder : {"csb", "particle"}) {
        // Goes into subfolders too, which takes in the backgrounds. A folder that does not exist
        // throws and so fails the test.
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".csb" && ext != ".plist") continue;
            std::ifstream in(entry.path());
            // The last argument turns exceptions off: broken text yields a discarded value, and
            // the ASSERT below can then name the file. Particle files are read as JSON as well,
            // despite their extension.
            const auto json = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(json.is_discarded()) << entry.path();
            // A fresh set for each document, so that a missing file is reported for every document
            // naming it.
            std::set<std::string> files;
            collectFiles(json, files);
            for (const auto& name : files)
                EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(name)) << entry.path() << " names " << name;
            ++documents;
        }
    }
    // Without this floor the test would pass with nothing checked if the folders were empty or the
    // extensions changed.
    EXPECT_GT(documents, 20);
}

TEST_F(SceneTest, EverySoundTheGamePlaysIsThere) {
    for (const char* name :
         {"se_button", "se_camera", "se_coin", "se_gradeup", "se_medal", "se_mist", "se_pirrin_grow01",
          "se_pirrin_grow02", "se_pirrin_pinch", "se_newget", "se_rankup", "se_trophy", "se_trophy_name",
          "se_pirrin_pull01", "se_pirrin_pull02", "se_pirrin_pull03", "se_pirrin_rare"}) {
        const std::string file = std::string("sound/se/") + name + ".mp3";
        // Preloading makes the audio engine find the file itself, by the same kind of path the
        // button test sees in the effect history. EXPECT lets the loop go on, so one run lists all
        // missing sounds.
        EXPECT_TRUE(audio->preloadEffect(file)) << file;
    }
    // Music goes through its own preload call and folder, apart from the effects.
    for (const char* name : {"bgm_main", "bgm_fever"}) {
        const std::string file = std::string("sound/bgm/") + name + ".mp3";
        EXPECT_TRUE(audio->preloadBackgroundMusic(file)) << file;
    }
}
