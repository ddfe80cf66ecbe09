// The host's native-ad service over real HTTP on 127.0.0.1: answers for the build's ad units with the house ads in
// turn, their pictures, impression and click beacons recorded in ads.jsonl, unknown units refused, and a click the
// game hands the browser bridge counted and turned into the ad's page.
#include "AdService.h"

#include "EngineQueuePump.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "engine/HttpClient.h"
#include "engine/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using sprout::test::TempDir;

namespace {

// Sixty-four characters of lower-case hex, the form the service accepts as a unit; the refusal
// test uses the same length in another letter to get a well-formed but unknown one.
const std::string kUnit(64, 'a');

// The done flag tells an answer that has arrived, even a failed one, from the default response the
// struct starts with.
struct Fetched {
    bool done = false;
    engine::HttpResponse response;
};

// Turns the asynchronous client into a blocking call: the engine queue is pumped until the
// callback has stored the response and set the flag. The wait is checked with EXPECT because a
// gtest ASSERT cannot be used in a function that returns a value.
engine::HttpResponse get(const std::string& url) {
    Fetched fetched;
    engine::HttpClient::getInstance()->get(url, [&](const engine::HttpResponse& r) {
        fetched.response = r;
        fetched.done = true;
    });
    EXPECT_TRUE(sprout::test::pumpEngineQueueUntil([&] { return fetched.done; }));
    return fetched.response;
}

// Reads one JSON document per line, in file order. A file that cannot be opened gives an empty
// list, while a line that is not JSON throws and fails the test.
std::vector<nlohmann::json> records(const std::string& path) {
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class NativeAdServiceTest : public ::testing::Test {
public:
    void SetUp() override {
        // Five entries, of which the first and third qualify as native ads: the second has neither
        // link nor image, the fourth names a picture that is never written, and the fifth points
        // outside the directory.
        std::ofstream(dir.file("house_ads.json")) << R"({"ads": [
            {"title": "図鑑", "text": "図鑑をコンプリートしよう", "short": "図鑑を集めよう", "service": "もやし図鑑",
             "link": "https://sprout.example.jp/book", "image": "book.png"},
            {"title": "水やり", "text": "スプレーで水をあげよう"},
            {"title": "研究所", "text": "ランクを上げよう", "link": "https://sprout.example.jp/labo", "image": "labo.png"},
            {"title": "絵なし", "text": "絵がない", "link": "https://sprout.example.jp/none", "image": "missing.png"},
            {"title": "外へ", "text": "外の絵", "link": "https://sprout.example.jp/x", "image": "../secret.png"}
        ]})";
        engine::Image image(4, 2);
        ASSERT_TRUE(image.saveToFile(dir.file("book.png")));
        ASSERT_TRUE(image.saveToFile(dir.file("labo.png")));
        ads = std::make_unique<host::AdService>(dir.file("ads.jsonl"), dir.file("house_ads.json"));
        // The second unit is malformed on purpose and leaves one error record before any test body
        // runs.
        ads->setNativeAdUnits({kUnit, "not-a-unit"});
        ASSERT_TRUE(ads->startNativeAdService(0));
        // Read back only once the service has started, since every request address is built from
        // it.
        base = ads->getNativeAdUrl();
    }

    // Members are destroyed in reverse order, so the service goes first, while its directory and
    // the log capture still exist.
    sprout::test::LogCapture log;
    TempDir dir;
    std::unique_ptr<host::AdService> ads;
    std::string base;
};

TEST_F(NativeAdServiceTest, AnswersTheBuildsUnitsWithTheNativeHouseAdsInTurn) {
    // Only entries with a web page and a picture beside the list (not outside it) are native ads.
    ASSERT_EQ(ads->getNativeAds().size(), 2u);
    std::vector<std::string> titles;
    // Three requests for two ads show the turn wrapping round: first entry, third entry, first
    // again. The long title carries the entry's "text", not its "title".
    for (int i = 0; i < 3; ++i) {
        const engine::HttpResponse r = get(base + "/n/v1/?sid=" + kUnit);
        ASSERT_TRUE(r.isSuccess()) << r.errorText;
        const auto answer = nlohmann::json::parse(r.getBodyAsString());
        const auto& ad = answer.at("ads").at(0);
        titles.push_back(ad.at("NATIVE_TITLE_LONG").get<std::string>());
        // Only the first answer's impression address is fetched, so three requests must still
        // leave a single impression record.
        if (i == 0) {
            EXPECT_EQ(ad.at("NATIVE_TITLE_SHORT"), "図鑑を集めよう");
            EXPECT_EQ(ad.at("NATIVE_SERVICE_NAME"), "もやし図鑑");
            // The picture is served, and decodes.
            const engine::HttpResponse picture = get(ad.at("NATIVE_IMAGE_URL").get<std::string>());
            engine::Image image;
            ASSERT_TRUE(picture.isSuccess());
            EXPECT_TRUE(image.initWithImageData(picture.body.data(), picture.body.size()));
            EXPECT_TRUE(get(ad.at("NATIVE_IMP_URL").get<std::string>()).isSuccess());
        }
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"図鑑をコンプリートしよう", "ランクを上げよう", "図鑑をコンプリートしよう"}));

    const auto lines = records(dir.file("ads.jsonl"));
    int requests = 0, impressions = 0;
    for (const auto& line : lines) {
        // The default value lets a record without a "network" key be skipped instead of throwing.
        if (line.value("network", "") != "native") continue;
        requests += line["type"] == "nativeRequest";
        if (line["type"] == "impression") {
            ++impressions;
            EXPECT_EQ(line["ad"], "図鑑");
            EXPECT_EQ(line["space"], kUnit);
        }
    }
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(impressions, 1);
}

TEST_F(NativeAdServiceTest, RefusesUnitsItDoesNotServeAndAnythingElse) {
    EXPECT_EQ(get(base + "/n/v1/?sid=" + std::string(64, 'b')).statusCode, 404);
    EXPECT_EQ(get(base + "/n/v1/").statusCode, 404);
    EXPECT_EQ(get(base + "/image?ad=9").statusCode, 404);
    EXPECT_EQ(get(base + "/imp?sid=" + kUnit + "&ad=x").statusCode, 404);
    EXPECT_EQ(get(base + "/etc/passwd").statusCode, 404);
    int errors = 0;
    for (const auto& line : records(dir.file("ads.jsonl"))) errors += line["type"] == "error";
    // The bad picture number, the bad impression and the unknown path get their 404 without adding
    // an error record.
    EXPECT_EQ(errors, 3);  // the malformed unit, then the two unknown units
}

TEST_F(NativeAdServiceTest, AClickIsCountedAndLeadsToTheAdsPage) {
    const auto answer = nlohmann::json::parse(get(base + "/n/v1/?sid=" + kUnit).getBodyAsString());
    const std::string link = answer["ads"][0]["NATIVE_LINK"].get<std::string>();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the link leads to the service, not straight to the ad's page.
    EXPECT_EQ(link.rfind(base + "/click?", 0), 0u);
    // Through the browser bridge: the host opens the page itself.
    EXPECT_EQ(ads->resolveNativeAdClick(link), "https://sprout.example.jp/book");
    // An address that is not the service's own comes back unchanged and adds no click.
    EXPECT_EQ(ads->resolveNativeAdClick("https://elsewhere.example/"), "https://elsewhere.example/");
    // Asked over HTTP, the click address redirects to the page.
    const auto redirect = ads->answerNativeAdRequest(link.substr(base.size()));
    EXPECT_EQ(redirect.status, 302);
    ASSERT_EQ(redirect.headers.size(), 1u);
    EXPECT_EQ(redirect.headers[0], (std::pair<std::string, std::string>{"Location", "https://sprout.example.jp/book"}));
    int clicks = 0;
    for (const auto& line : records(dir.file("ads.jsonl")))
        if (line["type"] == "click") {
            ++clicks;
            EXPECT_EQ(line["link"], "https://sprout.example.jp/book");
        }
    // One click from the bridge and one from the redirect.
    EXPECT_EQ(clicks, 2);
}

}  // namespace
