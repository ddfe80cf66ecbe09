// What keeps a release of master data from going wrong for players: every change that would break a release is
// refused by lint or publish with the place named, versions can only rise with the content, a published folder
// goes back to sources byte for byte, and a game polling a served folder while it is published never records a
// version ahead of the documents it downloaded.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "AppAssets.h"
#include "Catalogue.h"
#include "Exporter.h"
#include "HttpTestServer.h"
#include "Linter.h"
#include "Publisher.h"
#include "SproutSettings.h"
#include "TableDiff.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using masterdata::AppAssets;
using masterdata::Document;
using masterdata::Fault;
using masterdata::Publisher;

namespace {

const std::string kCatalogue = SPROUT_MASTER_SOURCE_DIR;
const uint8_t kKey = static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY);

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the shipped catalogue in a temporary folder, edited in place.
class CatalogueCopy {
public:
    CatalogueCopy() {
        for (const auto& entry : fs::directory_iterator(kCatalogue))
            if (entry.path().extension() == ".tsv") fs::copy_file(entry.path(), m_dir.file(entry.path().filename()));
    }
    // Replaces the first occurrence of `from` in a file.
    void edit(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = readText(m_dir.file(file));
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " not in " << file;
        text.replace(at, from.size(), to);
        std::ofstream(m_dir.file(file), std::ios::binary | std::ios::trunc) << text;
    }
    void append(const std::string& file, const std::string& line) {
        std::ofstream(m_dir.file(file), std::ios::binary | std::ios::app) << line << "\n";
    }
    const std::string& path() const { return m_dir.path(); }

private:
    sprout::test::TempDir m_dir;
};

// "file:line:column: family" of each fault.
std::set<std::string> wheres(const std::vector<Fault>& faults) {
    std::set<std::string> out;
    for (const auto& f : faults) {
        const std::string s = f.toString();
        const std::string family = std::string(": ") + Fault::familyName(f.family);
        out.insert(s.substr(0, s.find(family) + family.size()));
    }
    return out;
}

std::string describe(const std::vector<Fault>& faults) {
    std::string out;
    for (const auto& f : faults) out += f.toString() + "\n";
    return out;
}

AppAssets assetsAt(const std::string& folder) {
    std::string error;
    auto assets = AppAssets::open(folder, error);
    EXPECT_TRUE(assets) << error;
    return assets.value();
}

Publisher::Options publishOptions() {
    Publisher::Options options;
    options.scrambleKey = kKey;
    return options;
}

std::optional<long long> versionOf(const std::string& outFolder, int type) {
    std::string error;
    auto texts = masterdata::Catalogue::readPublished(outFolder, kKey, error);
    if (!texts) return std::nullopt;
    auto catalogue = masterdata::Catalogue::fromDocuments(*texts, error);
    const auto& version = catalogue->getTables().at("version");
    for (std::size_t c = 0; c < version.columns.size(); ++c)
        if (version.columns[c] == DatabaseSchema::kDocumentNames[type]) return std::stoll(version.rows.at(0)[c]);
    return std::nullopt;
}

}  // namespace

// The shipped catalogue names nothing the app lacks, in the source tree and in the built game alike.
TEST(ReleaseGuard, ShippedCatalogueLintsCleanAgainstTheSourceAndTheBuiltAssets) {
    const auto source = masterdata::MasterSource::readFolder(kCatalogue);
    for (const std::string& folder : {AppAssets::defaultFolder(), std::string(SPROUT_BUILD_RESOURCES_DIR)}) {
        SCOPED_TRACE(folder);
        const AppAssets assets = assetsAt(folder);
        const auto faults = masterdata::Linter::lint(source, &assets);
        EXPECT_TRUE(faults.empty()) << describe(faults);
    }
    EXPECT_EQ(assetsAt(AppAssets::defaultFolder()).getKind(), AppAssets::kKind::kSourceTree);
    EXPECT_EQ(assetsAt(SPROUT_BUILD_RESOURCES_DIR).getKind(), AppAssets::kKind::kInstalled);
}

// Each change that lints clean by its values alone but breaks the game for players is refused, by lint and by
// publish, naming the file, line and column; asset faults are found against the source tree and an installed game.
TEST(ReleaseGuard, EveryBreakingChangeIsRefusedNamingThePlace) {
    struct Edit {
        const char* file;
        const char* from;  // empty: append `to` as a line
        const char* to;
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        std::vector<const char*> expected;
        bool asset;  // also checked against the built game's Resources
    };
    const Case cases[] = {
        {"a new kind without its picture",
         {{"base.tsv", "",
           "82\t82\tはるかぜもやし\t春風にのってやってきたもやし。\t1\tse_pirrin_"
           "rare\tdefault\tx\tx\t1\t1\t1\t1\t\t\t\t82\t1\t0\t0.1."
           "0\t0.1.0"},
          {"price.tsv", "", "82\t82\t900\t900\t900\t900\t900"},
          {"rankUpCondition.tsv", "", "82\t82\t1\t1\t1\t1\t1\t1\t1\t1"},
          {"relativeFrequency.tsv", "", "82\t82\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"}},
         {"base.tsv:83:sproutId: missing-asset"},
         true},
        {"an event whose pictures the app lacks",
         {{"ranking.tsv", "\t100\t13\t0.1.0", "\t100\t14\t0.1.0"}},
         {"ranking.tsv:14:rankingFileId: missing-asset"},
         true},
        {"a sound with a typo",
         {{"base.tsv", "\tse_pirrin_rare\t", "\tse_pirrin_raer\t"}},
         {"base.tsv:41:sound: missing-asset"},
         true},
        {"an animation with a typo",
         {{"base.tsv", "\tdefault\t", "\tdefualt\t"}},
         {"base.tsv:2:animation: missing-asset"},
         true},
        {"an event id the service's addresses cannot carry",
         {{"ranking.tsv", "\tsprout_hanami_2027\t", "\tsprout spring/2027\t"}},
         {"ranking.tsv:6:lobiId: bad-value"},
         false},
        {"an event starting inside another's results",
         {{"ranking.tsv", "2027-04-01 00:00:00\t2027-04-21", "2027-03-25 00:00:00\t2027-04-21"}},
         {"ranking.tsv:6:start: bad-date"},
         false},
        {"two events running at once",
         {{"ranking.tsv", "2027-07-01 00:00:00\t2027-07-21 23:59:59\t2027-07-22 00:00:00\t2027-07-31 23:59:59",
           "2027-06-10 00:00:00\t2027-06-19 23:59:59\t2027-06-20 00:00:00\t2027-06-21 23:59:59"}},
         {"ranking.tsv:9:start: bad-date"},
         false},
        {"a header typo, the table's other faults still found",
         {{"price.tsv", "rank2\trank3\t", "rank2\trnak3\t"}, {"price.tsv", "\n2\t2\t12\t", "\n2\t2\t-12\t"}},
         {"price.tsv:1:rnak3: structure", "price.tsv:3:rank1: bad-value"},
         false},
    };
    const AppAssets source = assetsAt(AppAssets::defaultFolder());
    const AppAssets installed = assetsAt(SPROUT_BUILD_RESOURCES_DIR);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueCopy copy;
        for (const auto& e : c.edits) {
            if (std::string(e.from).empty()) copy.append(e.file, e.to);
            else copy.edit(e.file, e.from, e.to);
        }
        const auto catalogue = masterdata::MasterSource::readFolder(copy.path());
        const auto faults = masterdata::Linter::lint(catalogue, &source);
        EXPECT_EQ(wheres(faults), std::set<std::string>(c.expected.begin(), c.expected.end())) << describe(faults);
        if (c.asset) {
            const auto againstGame = masterdata::Linter::lint(catalogue, &installed);
            EXPECT_EQ(wheres(againstGame), std::set<std::string>(c.expected.begin(), c.expected.end()))
                << describe(againstGame);
        }
        sprout::test::TempDir out;
        std::ostringstream log;
        EXPECT_FALSE(Publisher::publish(copy.path(), out.path(), publishOptions(), log));
        for (const char* where : c.expected) EXPECT_NE(log.str().find(where), std::string::npos) << log.str();
        EXPECT_FALSE(fs::exists(out.file(Document::documentPath(0))));
    }
}

// Over a folder holding 2/2/2: 1/1/1 is refused, changed content under an unchanged version is refused, and --bump
// raises only the changed document's version. Nothing in the folder changes on a refusal.
TEST(ReleaseGuard, PublishComparesVersionsWithWhatTheFolderHolds) {
    sprout::test::TempDir out;
    Publisher::Options options = publishOptions();
    options.versions.game = options.versions.sprout = options.versions.sproutEvent = 2;
    std::ostringstream first;
    ASSERT_TRUE(Publisher::publish(kCatalogue, out.path(), options, first)) << first.str();
    auto held = [&] {
        std::string all;
        for (int type = 0; type <= 3; ++type) all += readText(out.file(Document::documentPath(type)));
        return all;
    };
    const std::string before = held();

    std::ostringstream lower;
    EXPECT_FALSE(Publisher::publish(kCatalogue, out.path(), publishOptions(), lower));
    for (const char* name : {"game", "sprout", "sproutEvent"})
        EXPECT_NE(lower.str().find(std::string("the ") + name + " version 1 is lower than the 2 that " + out.path()),
                  std::string::npos)
            << lower.str();

    CatalogueCopy copy;
    copy.edit("word.tsv", "\trankingUnit\t位", "\trankingUnit\t番");
    Publisher::Options same = publishOptions();
    same.versions.game = same.versions.sprout = same.versions.sproutEvent = 2;
    std::ostringstream unraised;
    EXPECT_FALSE(Publisher::publish(copy.path(), out.path(), same, unraised));
    EXPECT_NE(unraised.str().find("the game document changed but its version stays 2"), std::string::npos)
        << unraised.str();
    EXPECT_EQ(unraised.str().find("the sprout document"), std::string::npos) << unraised.str();
    EXPECT_EQ(held(), before);

    const std::string sprout = readText(out.file(Document::documentPath(2)));
    Publisher::Options bump = publishOptions();
    bump.bump = true;  // the sources say 1/1/1: bump lifts the changed document above the held 2, the rest to 2
    std::ostringstream changes, log;
    bump.changes = &changes;
    ASSERT_TRUE(Publisher::publish(copy.path(), out.path(), bump, log)) << log.str();
    EXPECT_EQ(versionOf(out.path(), 1), 3);
    EXPECT_EQ(versionOf(out.path(), 2), 2);
    EXPECT_EQ(versionOf(out.path(), 3), 2);
    EXPECT_EQ(readText(out.file(Document::documentPath(2))), sprout);
    EXPECT_NE(changes.str().find("word.tsv: ~ id 6 (value)"), std::string::npos) << changes.str();
    EXPECT_NE(changes.str().find("version.tsv: ~ id 0 (game)"), std::string::npos) << changes.str();
    EXPECT_EQ(changes.str().find("base.tsv"), std::string::npos) << changes.str();
}

// A published folder exported to sources publishes back to the same bytes; the export lists as the same catalogue
// as the shipped sources, versions aside.
TEST(ReleaseGuard, ExportThenPublishGivesTheSameDocumentsByteForByte) {
    sprout::test::TempDir published, exported, again;
    Publisher::Options options = publishOptions();
    options.versions.game = 3;
    options.versions.sproutEvent = 7;
    options.versions.everyTimeUpdate = true;
    std::ostringstream log;
    ASSERT_TRUE(Publisher::publish(kCatalogue, published.path(), options, log)) << log.str();
    ASSERT_TRUE(masterdata::Exporter::exportFolder(published.path(), exported.path(), kKey, log)) << log.str();
    ASSERT_TRUE(Publisher::publish(exported.path(), again.path(), publishOptions(), log)) << log.str();
    for (int type = 0; type <= 3; ++type) {
        SCOPED_TRACE(Document::documentPath(type));
        const std::string bytes = readText(published.file(Document::documentPath(type)));
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(readText(again.file(Document::documentPath(type))), bytes);
    }

    std::string error;
    auto shipped = masterdata::Catalogue::read(kCatalogue, kKey, error);
    auto back = masterdata::Catalogue::read(exported.path(), kKey, error);
    ASSERT_TRUE(shipped && back) << error;
    const auto changes = masterdata::TableDiff::compare(*shipped, *back);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].table, "version");
    EXPECT_EQ(changes[0].rows.at(0).columns, (std::vector<std::string>{"game", "sproutEvent", "everyTimeUpdate"}));

    // Sources already there are never overwritten.
    std::ostringstream refused;
    EXPECT_FALSE(masterdata::Exporter::exportFolder(published.path(), exported.path(), kKey, refused));
    EXPECT_NE(refused.str().find("already holds sources"), std::string::npos) << refused.str();
}

namespace {

// One GET on 127.0.0.1:port (the test server closes every connection): the whole response, empty when the
// connection failed.
std::string getOnce(int port, const std::string& path) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, n);
        }
    }
    close(fd);
    return response;
}

// A GET as a game makes it, tried again when the connection itself fails (a busy machine), not when an answer came.
std::optional<std::string> get(int port, const std::string& path) {
    std::string response;
    for (int attempt = 0; attempt < 5 && response.empty(); ++attempt) response = getOnce(port, path);
    const auto bodyAt = response.find("\r\n\r\n");
    if (response.rfind("HTTP/1.1 200", 0) != 0 || bodyAt == std::string::npos) return std::nullopt;
    return response.substr(bodyAt + 4);
}

// The address of a document on the test server.
std::string served(int type) {
    std::string path = "/";
    path += Document::documentPath(type);
    return path;
}

// The marker a publish of the loop below put in a document: the text after "publish " in it.
std::optional<long long> marker(const std::string& archive) {
    std::string error;
    auto text = Document::unpack(std::vector<uint8_t>(archive.begin(), archive.end()), kKey, &error);
    if (!text) return std::nullopt;
    const auto at = text->find("publish ");
    if (at == std::string::npos) return std::nullopt;
    return std::stoll(text->substr(at + 8));
}

}  // namespace

// A game that polls the served folder while it is published over and over (each publish raising every version by
// one and marking every document with its number) never finds the version document ahead of a document it fetches
// afterwards, and never a document it cannot read: what it records is never newer than what it downloaded.
TEST(ReleaseGuard, AGamePollingDuringPublishesNeverSeesANewVersionWithOldContent) {
    sprout::test::TempDir out;
    CatalogueCopy copy;
    auto mark = [&](long long n) {
        const std::string from = n == 0 ? "" : "publish " + std::to_string(n - 1);
        if (n == 0) {
            copy.edit("word.tsv", "\trankingUnit\t位", "\trankingUnit\tpublish 0");
            copy.edit("base.tsv", "\tもやし\tどこにでもいる", "\tもやし\tpublish 0");
            copy.edit("ranking.tsv", "\t秋のもやし祭り\t", "\tpublish 0\t");
        } else {
            for (const char* file : {"word.tsv", "base.tsv", "ranking.tsv"})
                copy.edit(file, from, "publish " + std::to_string(n));
        }
    };
    mark(0);
    std::ostringstream log;
    ASSERT_TRUE(Publisher::publish(copy.path(), out.path(), publishOptions(), log)) << log.str();

    sprout::test::HttpTestServer server;
    server.serveDirectory(out.path());
    const int port = std::stoi(server.url("/").substr(std::string("http://127.0.0.1:").size()));

    constexpr long long kPublishes = 40;
    std::atomic<bool> publishing{true};
    std::atomic<bool> failed{false};
    std::thread publisher([&] {
        Publisher::Options options = publishOptions();
        options.bump = true;
        // A publish takes a few microseconds between two renames; a game's poll takes longer. Widened, a wrong
        // order is seen on every publish.
        options.onPlaced = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
        for (long long n = 1; n <= kPublishes && !failed; ++n) {
            mark(n);
            std::ostringstream quiet;
            if (!Publisher::publish(copy.path(), out.path(), options, quiet)) {
                ADD_FAILURE() << quiet.str();
                failed = true;
            }
        }
        publishing = false;
    });

    // Polls as a game does: the version document, then each document; stops at the first fault (the publisher
    // thread stops with it).
    auto poll = [&](std::set<long long>& versionsSeen) -> std::string {
        const auto versionArchive = get(port, served(0));
        if (!versionArchive) return "the version document could not be fetched";
        std::string error;
        auto versionText = Document::unpack(std::vector<uint8_t>(versionArchive->begin(), versionArchive->end()), kKey,
                                            &error);
        auto catalogue = versionText ? masterdata::Catalogue::fromDocuments({{0, *versionText}}, error) : std::nullopt;
        if (!catalogue) return "the version document is not whole: " + error;
        const auto& row = catalogue->getTables().at("version").rows.at(0);
        // Publish n writes version n + 1 of every document (the first one is version 1, marked 0).
        for (int type = 1; type <= 3; ++type) {
            const long long version = std::stoll(row.at(static_cast<std::size_t>(type)));
            versionsSeen.insert(version);
            const auto document = get(port, served(type));
            const auto n = document ? marker(*document) : std::nullopt;
            if (!n) return Document::documentPath(type) + " is not a whole document";
            if (*n + 1 < version)
                return Document::documentPath(type) + ": version " + std::to_string(version) +
                       " announced, the content of version " + std::to_string(*n + 1) + " served";
        }
        return "";
    };
    int polls = 0;
    std::set<long long> versionsSeen;
    while (publishing || polls == 0) {
        const std::string fault = poll(versionsSeen);
        ++polls;
        if (!fault.empty()) {
            ADD_FAILURE() << "poll " << polls << ": " << fault;
            failed = true;
            break;
        }
    }
    publisher.join();
    EXPECT_FALSE(failed);
    EXPECT_GT(versionsSeen.size(), 2u) << "the polls did not overlap the publishes";
    EXPECT_EQ(versionOf(out.path(), 1), kPublishes + 1);
    // Nothing is left beside the documents.
    for (const auto& entry : fs::directory_iterator(out.path())) EXPECT_EQ(entry.path().filename(), "prd");
}
