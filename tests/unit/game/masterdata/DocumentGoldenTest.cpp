/*
 * Follows master data from fixture rows to archive bytes: the rows become JSON, the JSON is
 * scrambled and zipped, and the result is reopened with the engine's zip reader and compared with
 * stored JSON. Two smaller tests override the version numbers while building and feed the
 * unpacking side bytes that are no archive.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Document.h"
#include "SproutSettings.h"
#include "engine/ZipReader.h"

using masterdata::Document;
using masterdata::MasterSource;

namespace {

const std::string kGolden = std::string(SPROUT_MASTERDATA_FIXTURES_DIR) + "/golden";

// Parsing throws on a missing or broken file, so a lost expectation fails the test instead of
// comparing as null.
nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

}  // namespace

// The archive the publisher writes, opened the way the game opens a download, holds exactly the JSON of the
// document format (member order aside), transcribed by hand in the fixture's expected/*.json.
TEST(MasterDocument, PublishedBytesUnpackToTheDocumentFormat) {
    MasterSource source = MasterSource::readFolder(kGolden + "/src");
    for (int type : {0, 1, 3}) {
        std::string name = Document::documentName(type);
        SCOPED_TRACE(name);
        auto archive = Document::pack(Document::build(source, type, {}).dump(), Document::entryName(type),
                                      static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY));
        ASSERT_TRUE(archive);

        engine::ZipReader reader;
        ASSERT_TRUE(reader.openFromMemory(*archive));
        EXPECT_EQ(reader.entryNames(), (std::vector<std::string>{name + "-ver3.json"}));
        auto entry = reader.readFirstEntry();
        ASSERT_TRUE(entry);
        std::string text;
        // Undoing the XOR here instead of through Document::unpack keeps a mistake shared by pack
        // and unpack from cancelling itself out.
        for (uint8_t b : *entry) text += static_cast<char>(b ^ static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY));
        nlohmann::json actual = nlohmann::json::parse(text);
        nlohmann::json expected = readJson(kGolden + "/expected/" + name + ".json");
        EXPECT_EQ(actual, expected) << actual.dump(1);
        // Text columns travel as strings even when they look like numbers; the others as numbers.
        if (type == 3) {
            EXPECT_TRUE(actual["ranking"][2]["key_16"].is_string());
        }
    }
    EXPECT_EQ(Document::documentPath(2), "prd/sprout-ver3.json.encrypted.zip");
}

TEST(MasterDocument, VersionOverridesReplaceTheSourceRow) {
    MasterSource source = MasterSource::readFolder(kGolden + "/src");
    masterdata::VersionOverrides overrides;
    overrides.sprout = 9;
    overrides.everyTimeUpdate = true;
    // Index 2 is the row whose key_1 is 3. The overrides put 9 into key_2 and turn everyTimeUpdate
    // into 1 in key_4.
    auto row = Document::build(source, 0, overrides)["version"][2];
    EXPECT_EQ(row["key_1"], 3);
    EXPECT_EQ(row["key_2"], 9);
    EXPECT_EQ(row["key_3"], 7);
    EXPECT_EQ(row["key_4"], 1);
}

TEST(MasterDocument, UnpackRejectsBytesThatAreNoArchive) {
    std::string error;
    EXPECT_FALSE(Document::unpack({'n', 'o', 't', ' ', 'z', 'i', 'p'}, 1, &error));
    EXPECT_FALSE(error.empty());
    // pack and unpack need the same key byte, here 0x5A, for the text to come back.
    auto archive = Document::pack("{\"version\":[]}", "version-ver3.json", 0x5A);
    ASSERT_TRUE(archive);
    EXPECT_EQ(Document::unpack(*archive, 0x5A, &error), "{\"version\":[]}");
}
