// The local ranking service's own ranking screen and the names it keeps: presentRanking writes "ranking.html" in
// the data folder from the stored rankings, with every name escaped, and hands its path on (the desktop host opens
// it in the browser); updateUserName keeps a name without control characters, cut to length, and refuses one with
// nothing left.
#include "DesktopHost.h"
#include "LocalRankingService.h"
#include "ServiceThread.h"

#include "TempDir.h"

#include "engine/HostBridge.h"
#include "native/LobiNativeBridge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

using sprout::test::TempDir;

namespace {

std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

TEST(LocalRankingPage, ThePageListsEveryRankingWithNamesEscapedAndOpensInTheBrowser) {
    TempDir dir;
    std::ofstream(dir.file("ranking.json"))
        << R"({"userName":"<me>","rankings":{"ev1":[{"name":"<script>alert(1)</script>","score":40},)"
        << R"({"self":true,"score":12},{"name":"a&b \"q\"","score":12}]}})";
    host::ServiceThread thread("ranking");
    std::string presented;
    host::LocalRankingService service(dir.path(), thread,
                                      {nullptr, nullptr, nullptr, [&](std::string page) { presented = page; }});
    service.presentRanking();
    thread.waitIdle();
    ASSERT_EQ(presented, dir.file("ranking.html"));
    const std::string page = read(presented);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("a&amp;b &quot;q&quot;"), std::string::npos);
    EXPECT_NE(page.find("&lt;me&gt;"), std::string::npos) << "the player's own row carries the player's name";
    EXPECT_NE(page.find("<tr class=\"self\"><td class=\"n\">2</td>"), std::string::npos) << "equal scores share rank 2";

    // An unreadable store still gives a page.
    EXPECT_NE(host::LocalRankingService::renderPage("not json").find("まだ記録がありません"), std::string::npos);
}

TEST(LocalRankingPage, TheGamesPresentRankingOpensThePageThroughTheBrowser) {
    TempDir dir;
    host::DesktopHost::Config config;
    config.writableDir = dir.path();
    config.opener = {"true"};
    host::DesktopHost desktop(config);
    desktop.registerAll();
    NativeExt::LobiNativeBridge::presentRanking();
    desktop.waitIdle();
    EXPECT_NE(read(dir.file("ranking.html")).find("<h1>ランキング</h1>"), std::string::npos);
    desktop.unregisterAll();
}

TEST(LocalRankingPage, NamesAreKeptCleanAndAnEmptyOneKeepsTheOld) {
    TempDir dir;
    host::ServiceThread thread("ranking");
    host::LocalRankingService service(dir.path(), thread, {});
    auto stored = [&] {
        thread.waitIdle();
        return nlohmann::json::parse(read(dir.file("ranking.json")))["userName"].get<std::string>();
    };
    service.updateUserName("も\x01や\nし ");
    EXPECT_EQ(stored(), "もやし");
    service.updateUserName(" \t\n");
    EXPECT_EQ(stored(), "もやし");
    service.updateUserName(std::string(10000, 'n'));
    EXPECT_EQ(stored(), std::string(host::LocalRankingService::kMaxNameCharacters, 'n'));
    EXPECT_EQ(host::LocalRankingService::cleanName("🌱もやし"), "🌱もやし");
}
