/*
 * Runs the master data linter over the shipped tables and over deliberately damaged copies of
 * them. Catalogue copies the tables into a temporary folder, a test then overlays, edits, removes
 * or adds files there, and lint() reads the folder afresh. The faults are shortened by where() to
 * place and family and gathered in a set. Prepared fixture folders must match their expected set
 * exactly; the tests that damage files themselves ask only that the expected entry is among the
 * faults.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Linter.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using masterdata::Fault;
using masterdata::Linter;
using masterdata::MasterSource;

namespace {

// Tests that change tables work on a Catalogue copy, so this folder is only read from.
const std::string kCatalogue = SPROUT_MASTER_SOURCE_DIR;
const std::string kLintFixtures = std::string(SPROUT_MASTERDATA_FIXTURES_DIR) + "/lint";

// A copy of the shipped catalogue in a temporary folder, with some files replaced or edited.
class Catalogue {
public:
    Catalogue() {
        for (const auto& entry : fs::directory_iterator(kCatalogue))
            if (entry.path().extension() == ".tsv") fs::copy_file(entry.path(), m_dir.file(entry.path().filename()));
    }
    // The extension check leaves expected.txt behind, and overwrite_existing is needed because
    // copy_file reports an error when the target is already there.
    void overlay(const std::string& folder) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".tsv")
                fs::copy_file(entry.path(), m_dir.file(entry.path().filename()), fs::copy_options::overwrite_existing);
    }
    // Replaces the first occurrence of `from` in a file.
    void edit(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = read(m_dir.file(file));
        auto at = text.find(from);
        // Catches a case whose search text has gone from the table. The assertion ends only
        // edit(), so the test runs on with the file unchanged but is already marked as failed.
        ASSERT_NE(at, std::string::npos) << from << " not in " << file;
        text.replace(at, from.size(), to);
        // The temporary stream closes at the end of the statement, so the text is written out
        // before lint() reads it; binary mode keeps the line endings as read.
        std::ofstream(m_dir.file(file), std::ios::binary | std::ios::trunc) << text;
    }
    void remove(const std::string& file) { fs::remove(m_dir.file(file)); }
    void add(const std::string& file, const std::string& text) { std::ofstream(m_dir.file(file)) << text; }
    std::vector<Fault> lint() const { return Linter::lint(MasterSource::readFolder(m_dir.path())); }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    sprout::test::TempDir m_dir;
};

// "file:line:column: family" of a fault, the part the fixtures' expected.txt lists.
std::string where(const Fault& f) {
    // Cutting after the first ": family" drops the message, so an expectation such as
    // "medal.tsv:45:type: dangling-id" does not depend on its wording.
    std::string s = f.toString();
    std::string family = std::string(": ") + Fault::familyName(f.family);
    return s.substr(0, s.find(family) + family.size());
}

// Faults with the same place and family collapse into one entry, and the order of reporting stops
// mattering.
std::set<std::string> wheres(const std::vector<Fault>& faults) {
    std::set<std::string> out;
    for (const auto& f : faults) out.insert(where(f));
    return out;
}

std::string describe(const std::vector<Fault>& faults) {
    std::string out;
    for (const auto& f : faults) out += f.toString() + "\n";
    return out;
}

}  // namespace

TEST(MasterLint, ShippedCatalogueLintsClean) {
    auto faults = Linter::lint(MasterSource::readFolder(kCatalogue));
    EXPECT_TRUE(faults.empty()) << describe(faults);
}

// One small broken fixture per fault family, laid over the shipped catalogue; each names exactly its fault.
TEST(MasterLint, EachFaultFixtureNamesItsFileRowColumnAndFamily) {
    int fixtures = 0;
    for (const auto& entry : fs::directory_iterator(kLintFixtures)) {
        if (!entry.is_directory()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++fixtures;
        Catalogue catalogue;
        catalogue.overlay(entry.path().string());
        std::set<std::string> expected;
        std::istringstream lines(Catalogue::read((entry.path() / "expected.txt").string()));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) expected.insert(line);
        auto faults = catalogue.lint();
        // Whole sets are compared, so an extra fault fails as surely as a missing one.
        EXPECT_EQ(wheres(faults), expected) << describe(faults);
        // The folder is named after the family it shows.
        for (const auto& f : faults) EXPECT_EQ(Fault::familyName(f.family), entry.path().filename().string());
    }
    // Without the count, an empty fixture folder would pass with nothing compared. Adding a
    // fixture means raising the number.
    EXPECT_EQ(fixtures, 7);
}

TEST(MasterLint, NamesEveryMissingGameKeyAndPerSproutRow) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* expected;
    };
    // Each edit takes away one required entry: changing row 70 from 70 to 69, for example, leaves
    // no row for sproutId 70. The expected entry has no line number, as an absent row has no line.
    const Case cases[] = {
        {"parameter.tsv", "\tfeverTime\t", "\tfeverTimeX\t", "parameter.tsv:key: missing-key"},
        {"word.tsv", "\trankingUnit\t", "\trankingUnitX\t", "word.tsv:key: missing-key"},
        {"medal.tsv", "\tbeat337\t", "\ttotalFeverCount\t", "medal.tsv:type: missing-key"},
        {"relativeFrequency.tsv", "\n70\t70\t", "\n70\t69\t", "relativeFrequency.tsv:sproutId: missing-key"},
        {"deviceCondition.tsv", "\tdeviceShaked\t", "\tdeviceShook\t",
         "deviceCondition.tsv:deviceConditionId: missing-key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Catalogue catalogue;
        catalogue.edit(c.file, c.from, c.to);
        auto found = wheres(catalogue.lint());
        EXPECT_TRUE(found.count(c.expected)) << describe(catalogue.lint());
    }
}

TEST(MasterLint, ChecksValuesTheRulesCannotUse) {
    struct Case {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        const char* expected;
    };
    // Some of the limits in numbers: 9007199254740993 is 2^53 + 1, the first whole number a double
    // cannot hold, and 9999999999 is above the signed 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"humidity run time divides by zero", "humidity.tsv", "\t60000\t", "\t999\t",
         "humidity.tsv:2:runTime: bad-value"},
        {"hole count above the field", "parameter.tsv", "maxFarmCount\t17", "maxFarmCount\t18",
         "parameter.tsv:24:value: bad-value"},
        {"period with a start only", "dateCondition.tsv", "2027-01-01 00:00:00\t2027-01-07 23:59:59",
         "2027-01-01 00:00:00\t", "dateCondition.tsv:6:end: bad-date"},
        {"event ends before it starts", "ranking.tsv", "2026-12-15 12:00:00\t2027-01-15 23:59:59",
         "2026-12-15 12:00:00\t2026-12-01 23:59:59", "ranking.tsv:3:end: bad-date"},
        {"clock time past 23:59", "timeCondition.tsv", "\t2100\t2359\t", "\t2100\t2460\t",
         "timeCondition.tsv:7:end: bad-date"},
        {"tutorial page chains past the last step", "tutorial.tsv",
         "おめでとう！\\nこれでチュートリアルはおしまい。もやし図鑑の完成をめざそう！\t0.5\t0",
         "おめでとう！\\nこれでチュートリアルはおしまい。もやし図鑑の完成をめざそう！\t0.5\t1",
         "tutorial.tsv:15:nextPage: dangling-id"},
        {"unknown medal rule", "medal.tsv", "\tfirstShare\t", "\tfirstShares\t", "medal.tsv:45:type: dangling-id"},
        {"date condition names an unknown application", "dateCondition.tsv", "\tsproutCafe\t", "\tsproutBar\t",
         "dateCondition.tsv:7:installedApplication: dangling-id"},
        {"sprout needs a grade that does not exist", "base.tsv", "\t14\tse_pirrin_rare\t", "\t15\tse_pirrin_rare\t",
         "base.tsv:41:minLaboratoryGrade: dangling-id"},
        {"decimals the import would drop", "parameter.tsv", "trophyWaitTime2\t0.15", "trophyWaitTime2\t0.1500001",
         "parameter.tsv:45:value: wrong-type"},
        {"integer too large for a document", "price.tsv", "\n1\t1\t10\t", "\n1\t1\t9007199254740993\t",
         "price.tsv:2:rank1: wrong-type"},
        {"version beyond 32 bits", "version.tsv", "0\t1\t", "0\t9999999999\t", "version.tsv:2:game: bad-value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue;
        catalogue.edit(c.file, c.from, c.to);
        auto faults = catalogue.lint();
        EXPECT_TRUE(wheres(faults).count(c.expected)) << describe(faults);
    }
}

TEST(MasterLint, TablesTheGameCannotRunWithoutMustHaveRows) {
    Catalogue catalogue;
    for (const char* table : {"parameter", "price"}) {
        const std::string file = std::string(table) + ".tsv";
        const std::string text = Catalogue::read(kCatalogue + "/" + file);
        catalogue.remove(file);
        // Keeping the text up to the first line break leaves the header alone: the table exists
        // but has no rows, unlike a missing file, which is a structure fault.
        catalogue.add(file, text.substr(0, text.find('\n') + 1));
    }
    // Both tables are emptied before one lint, so a linter that stopped at the first would fail
    // here.
    const auto found = wheres(catalogue.lint());
    EXPECT_TRUE(found.count("parameter.tsv: missing-key"));
    EXPECT_TRUE(found.count("price.tsv: missing-key"));
}

TEST(MasterLint, ReportsMissingAndStrayFiles) {
    Catalogue catalogue;
    catalogue.remove("word.tsv");
    catalogue.add("words.tsv", "id\tkey\tvalue\n");
    auto found = wheres(catalogue.lint());
    // A table without its file and a file without a table are separate faults, both of family
    // structure and given by file name alone.
    EXPECT_TRUE(found.count("word.tsv: structure"));
    EXPECT_TRUE(found.count("words.tsv: structure"));
}
