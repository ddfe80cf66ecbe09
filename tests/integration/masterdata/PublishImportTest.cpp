/*
 * Takes the master-data catalogue the whole way round: published into documents, fetched through
 * the engine's HTTP client or read from disk, imported by the game's ParseCenter and read back
 * through sqliteDAO. The fixture publishes the catalogue before each test and points the DAO at a
 * database in a temporary folder, so a test body starts with a finished set of documents.
 * Documents are addressed by type, 0 to 3, with 0 holding the versions. The remaining tests cover
 * version options, refused input and the documents the build itself produced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "EngineQueuePump.h"
#include "HttpTestServer.h"
#include "MasterSource.h"
#include "Publisher.h"
#include "SproutSettings.h"
#include "TempDir.h"
#include "database/DatabaseSchema.h"
#include "database/sqliteDAO.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "master/ParseCenter.h"

using masterdata::Document;
using masterdata::MasterSource;
using masterdata::Publisher;

namespace {

const std::string kCatalogue = SPROUT_MASTER_SOURCE_DIR;

// A file that cannot be opened gives an empty vector, not an error, so callers notice it only
// through their own checks.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Accepts an optional minus sign followed by at least one digit: "-12" passes, while "", "-", "+5"
// and "1.0" do not.
bool isIntegerText(const std::string& s) {
    if (s.empty()) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    return i < s.size() && s.find_first_not_of("0123456789", i) == std::string::npos;
}

class PublishImport : public ::testing::Test {
protected:
    void SetUp() override {
        // The database path and the log switch are set through static calls and outlive the
        // fixture object, so TearDown has to put both back for the tests that follow.
        sqliteDAO::setDatabasePath(m_db.file("sprout.db"));
        engine::Log::setStderrEnabled(false);
        Publisher::Options options;
        options.scrambleKey = static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);
        std::ostringstream log;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // half-published documents.
        ASSERT_TRUE(Publisher::publish(kCatalogue, m_out.path(), options, log)) << log.str();
    }
    void TearDown() override {
        engine::Log::setStderrEnabled(true);
        sqliteDAO::setDatabasePath("");
    }

    // GET through the engine's HTTP client, completion on this (engine) thread.
    engine::HttpResponse fetch(const std::string& url) {
        engine::HttpClient client;
        // Empty until the callback has run, which tells a response that has not arrived from one
        // that arrived with an error.
        std::optional<engine::HttpResponse> response;
        client.get(url, [&](const engine::HttpResponse& r) { response = r; });
        EXPECT_TRUE(sprout::test::pumpEngineQueueUntil([&] { return response.has_value(); })) << url;
        // If pumping ended without a response, the expectation above has already recorded the
        // failure; the default response only lets the caller continue.
        return response.value_or(engine::HttpResponse{});
    }

    // Every table of the document holds exactly the source rows, each value stored with its column's type.
    void expectTablesMatchSources(int masterType, const MasterSource& source) {
        for (const auto* decl : DatabaseSchema::tablesOfDocument(masterType)) {
            SCOPED_TRACE(decl->name);
            // Dereferenced without a check: the source must hold a table for each declaration of
            // this document.
            const masterdata::TsvTable& tsv = *source.find(decl->name);
            auto rows = sqliteDAO::getInstance(decl->table)->getAllData();
            // Guards the row indexing below. It leaves only this helper, so the calling test goes
            // on with the next document.
            ASSERT_EQ(rows.size(), tsv.getRows().size());
            std::vector<std::string> names = DatabaseSchema::columnNames(*decl);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                // `c` indexes the column names, the authored fields and the declarations alike, so
                // all three must keep the same column order. Rows are paired by position too, so
                // the import has to keep the source order.
                for (std::size_t c = 0; c < names.size(); ++c) {
                    const std::string& stored = rows[r][names[c]];
                    const std::string& authored = tsv.getRows()[r].fields[c];
                    std::string_view doc = DatabaseSchema::documentDefinition(decl->columns[c].definition);
                    SCOPED_TRACE(names[c] + " of row " + std::to_string(r) + ": " + stored);
                    if (doc == DatabaseSchema::kDocText) {
                        EXPECT_EQ(stored, authored);
                    } else if (doc == DatabaseSchema::kDocReal) {
                        // Compares by number, since the text may differ: an authored 20000 held as
                        // a real reads back as "20000.0". That equals 20000 and is not integer
                        // text, whereas a stored "20000" would show that the column lost its type.
                        EXPECT_FALSE(isIntegerText(stored)) << "stored as an integer";
                        EXPECT_EQ(std::strtod(stored.c_str(), nullptr), std::strtod(authored.c_str(), nullptr));
                    } else {
                        EXPECT_TRUE(isIntegerText(stored));
                        EXPECT_EQ(std::strtoll(stored.c_str(), nullptr, 10),
                                  std::strtoll(authored.c_str(), nullptr, 10));
                    }
                }
            }
        }
    }

    sprout::test::TempDir m_out;
    sprout::test::TempDir m_db;
};

}  // namespace

TEST_F(PublishImport, EveryDocumentServedOverHttpImportsIntoTheGameDatabase) {
    sprout::test::HttpTestServer server;
    server.serveDirectory(m_out.path());
    MasterSource source = MasterSource::readFolder(kCatalogue);
    for (int type = 0; type <= 3; ++type) {
        SCOPED_TRACE(Document::documentName(type));
        // The server's root is the publish folder, so a document's relative path serves as its URL
        // path as well.
        engine::HttpResponse response = fetch(server.url(std::string("/").append(Document::documentPath(type))));
        ASSERT_TRUE(response.isSuccess()) << response.errorText;
        ASSERT_TRUE(ParseCenter::importDocument(response.body, type));
        expectTablesMatchSources(type, source);
    }
    // Spot checks of what the rules will read.
    auto version = sqliteDAO::getInstance(DatabaseSchema::kVersion)->getAllData();
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0]["id"], "0");
    // SetUp left the version options at their defaults, so this is the value published when nobody
    // asks for an update every time.
    EXPECT_EQ(version[0]["everyTimeUpdate"], "0");
    // Stays false both when the row is missing and when its value is not 20000.
    bool sawFeverTime = false;
    for (auto& row : sqliteDAO::getInstance(DatabaseSchema::kParameter)->getAllData())
        if (row["key"] == "feverTime") sawFeverTime = std::strtod(row["value"].c_str(), nullptr) == 20000.0;
    EXPECT_TRUE(sawFeverTime);
    // A lower bound, so the catalogue can gain entries without breaking the test.
    EXPECT_GE(sqliteDAO::getInstance(DatabaseSchema::kBase)->getAllData().size(), 60u);
}

TEST_F(PublishImport, VersionOptionsReachTheImportedVersionRow) {
    Publisher::Options options;
    options.scrambleKey = static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);
    options.versions.game = 12;
    options.versions.everyTimeUpdate = true;
    std::ostringstream log;
    // Publishes over the documents SetUp wrote to the same folder, so the import below also shows
    // that a second run replaces the first.
    ASSERT_TRUE(Publisher::publish(kCatalogue, m_out.path(), options, log)) << log.str();
    ASSERT_TRUE(ParseCenter::importDocument(readBytes(m_out.file(Document::documentPath(0))), 0));
    auto version = sqliteDAO::getInstance(DatabaseSchema::kVersion)->getAllData();
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0]["game"], "12");
    // Not set above, so the default of 1 must survive next to the changed game version.
    EXPECT_EQ(version[0]["sprout"], "1");
    EXPECT_EQ(version[0]["everyTimeUpdate"], "1");
}

TEST_F(PublishImport, VersionsBeyond32BitsAreNotPublished) {
    // 2147483648 is one more than the largest signed 32-bit value, 9999999999 does not fit 32 bits
    // even unsigned, and -1 fits but is negative.
    for (long long version : {2147483648LL, 9999999999LL, -1LL}) {
        // A new folder per value: `m_out` already holds SetUp's version document, which would
        // defeat the check that none was written.
        sprout::test::TempDir out;
        Publisher::Options options;
        options.scrambleKey = static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);
        options.versions.sprout = version;
        std::ostringstream log;
        EXPECT_FALSE(Publisher::publish(kCatalogue, out.path(), options, log)) << version;
        EXPECT_NE(log.str().find("the sprout version " + std::to_string(version) + " is not a whole number"),
                  std::string::npos)
            << log.str();
        EXPECT_FALSE(std::filesystem::exists(out.file(Document::documentPath(0))));
    }
}

TEST_F(PublishImport, RefusesToPublishACatalogueWithFaults) {
    sprout::test::TempDir broken, out;
    for (const auto& decl : DatabaseSchema::kTables) {
        // Tables that are not master data do not come from the catalogue, so there is nothing to
        // copy for them.
        if (!decl.isMaster) continue;
        std::string name = std::string(decl.name) + ".tsv";
        std::ifstream in(kCatalogue + "/" + name, std::ios::binary);
        std::ofstream(broken.file(name), std::ios::binary) << in.rdbuf();
    }
    // Replaces the good copy with one faulty row, so any refusal comes from this table alone. The
    // temporary stream closes at the end of the statement, which puts the text on disk before
    // publishing reads it.
    std::ofstream(broken.file("humidity.tsv"), std::ios::binary | std::ios::trunc)
        << "id\tname\trunTime\twater\n1\tx\t10\t0\n";
    std::ostringstream log;
    Publisher::Options options;
    EXPECT_FALSE(Publisher::publish(broken.path(), out.path(), options, log));
    EXPECT_NE(log.str().find("humidity.tsv:2:runTime: bad-value"), std::string::npos) << log.str();
    EXPECT_FALSE(std::ifstream(out.file(Document::documentPath(0))).good());
}

// The build publishes data/master/ where the game's default address points; those are today's sources.
TEST_F(PublishImport, BuildTreeHoldsTheCurrentDocumentsAtTheDefaultAddress) {
    for (int type = 0; type <= 3; ++type) {
        SCOPED_TRACE(Document::documentName(type));
        auto built = readBytes(std::string(SPROUT_BUILD_MASTER_DIR) + "/" + Document::documentPath(type));
        // Byte equality needs publishing to be repeatable: the same sources and options must give
        // the same bytes, so a timestamp in the output would break this test. The build must also
        // use the options SetUp uses.
        EXPECT_EQ(built, readBytes(m_out.file(Document::documentPath(type))))
            << "the build's published documents are stale; rebuild";
    }
    std::string base = SPROUT_MASTER_URL;
    if (base.rfind("file://", 0) != 0) GTEST_SKIP() << "SPROUT_MASTER_URL points at a server: " << base;
    if (base.back() != '/') base += '/';
    engine::HttpResponse response = fetch(base + Document::documentPath(0));
    ASSERT_TRUE(response.isSuccess()) << response.errorText;
    EXPECT_TRUE(ParseCenter::importDocument(response.body, 0));
}
