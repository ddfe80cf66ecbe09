// The linter and the game's import judge a catalogue by the same rules: over a table of broken catalogues (the
// shipped sources with one fault each), `masterdata lint` finds a fault exactly when the import of the documents
// built from the same sources refuses one, and every fault the import names is one the linter names too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "DatabaseTestSupport.h"
#include "Document.h"
#include "Linter.h"
#include "SproutSettings.h"
#include "TempDir.h"
#include "database/DatabaseSetup.h"
#include "master/ParseCenter.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    const char* file;
    std::function<void(std::string&)> edit;
};

std::function<void(std::string&)> replace(const std::string& from, const std::string& to) {
    return [from, to](std::string& text) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
}

std::function<void(std::string&)> append(const std::string& line) {
    return [line](std::string& text) { text += line; };
}

class RulesAgreement : public DatabaseTest {
protected:
    // The shipped sources with one file edited, in a folder of their own.
    std::string catalogue(const Case& c) {
        const std::string folder = m_dir.file(std::string("catalogue-") + std::to_string(++m_catalogues));
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(SPROUT_MASTER_SOURCE_DIR)) {
            if (entry.path().extension() != ".tsv") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            std::string text = bytes.str();
            if (c.edit && entry.path().filename() == c.file) c.edit(text);
            std::ofstream(folder + "/" + entry.path().filename().string(), std::ios::binary) << text;
        }
        return folder;
    }

    // Every document built from the sources imported in the loading scene's order into a new database; the
    // (table, column) of every fault the import logged.
    bool importRefuses(const masterdata::MasterSource& source, std::set<std::string>* named) {
        sqliteDAO::setDatabasePath(m_dir.file("import-" + std::to_string(m_catalogues) + ".db"));
        EXPECT_EQ(DatabaseSetup::createAllTables(), 0);
        m_lines.clear();
        bool refused = false;
        for (int type : {DatabaseSchema::kMasterVersion, DatabaseSchema::kMasterGame, DatabaseSchema::kMasterSprout,
                         DatabaseSchema::kMasterSproutEvent}) {
            const auto text = masterdata::Document::build(source, type, {}).dump();
            const auto archive = masterdata::Document::pack(text, masterdata::Document::entryName(type),
                                                            static_cast<uint8_t>(SPROUT_SCRAMBLE_KEY));
            EXPECT_TRUE(archive.has_value());
            if (!ParseCenter::importDocument(*archive, type)) refused = true;
        }
        for (const auto& line : m_lines) {
            const auto at = line.find("breaks a rule: table ");
            if (at == std::string::npos) continue;
            std::string where = line.substr(at + 21);
            std::string table = where.substr(0, where.find_first_of(",:"));
            const auto column = where.find("column ");
            named->insert(
                table + ":" +
                (column == std::string::npos ? "" : where.substr(column + 7, where.find(':', column) - column - 7)));
        }
        return refused;
    }

    int m_catalogues = 0;
};

}  // namespace

namespace {

// The shipped sources, and each with one fault.
const std::vector<Case>& brokenCatalogues() {
    static const std::vector<Case> cases = {
        {"the shipped catalogue", "", nullptr},
        {"grade 2 costs -5000", "laboratory.tsv", replace("\t3000\t", "\t-5000\t")},
        {"grade ids with a gap", "laboratory.tsv", replace("\n14\t", "\n15\t")},
        {"fifteen grades", "laboratory.tsv",
         [](std::string& text) {
             const auto at = text.find("\n14\t");
             ASSERT_NE(at, std::string::npos);
             std::string row = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
             text += "15" + row.substr(2) + "\n";
         }},
        {"two rank-up rows for one kind", "rankUpCondition.tsv",
         append("71\t1\t500\t10\t2000\t30\t8000\t80\t30000\t200\n")},
        {"a price of 2^63-1", "price.tsv", replace("\n1\t1\t10\t", "\n1\t1\t9223372036854775807\t")},
        {"a price of 10^13 yen", "price.tsv", replace("\n1\t1\t10\t", "\n1\t1\t10000000000000\t")},
        {"maxSprayCount 3e38", "parameter.tsv", replace("maxSprayCount\t60", "maxSprayCount\t3e38")},
        {"a medal threshold of 1e300", "medal.tsv", replace("totalFeverCount\t1\t", "totalFeverCount\t1e300\t")},
        {"a probability of 101", "skinnySprout.tsv", replace("1\t3600\t10", "1\t3600\t101")},
        {"an event kind that does not exist", "dateCondition.tsv", replace("\n1\t65\t", "\n1\t99\t")},
        {"an event that ends before it starts", "ranking.tsv",
         replace("2026-12-15 12:00:00\t2027-01-15 23:59:59", "2026-12-15 12:00:00\t2026-12-01 23:59:59")},
        {"a lottery weight of two million", "relativeFrequency.tsv", replace("\n1\t1\t100\t", "\n1\t1\t2000000\t")},
        {"a moisture level that divides by zero", "humidity.tsv", replace("\t60000\t", "\t999\t")},
        {"a parameter the game reads is missing", "parameter.tsv", replace("\tfeverTime\t", "\tfeverTimeX\t")},
        {"a kind opened at a grade the laboratory lacks", "base.tsv",
         replace("\t1\tse_pirrin_pull02\t", "\t20\tse_pirrin_pull02\t")},
        {"an event for an application the game does not know", "dateCondition.tsv",
         replace("\t2026-11-15 23:59:59\t\t10\t", "\t2026-11-15 23:59:59\tsproutPark\t10\t")},
    };
    return cases;
}

std::vector<std::string> described(const std::vector<MasterRules::Violation>& violations) {
    std::vector<std::string> lines;
    for (const auto& v : violations) lines.push_back(v.toString());
    return lines;
}

}  // namespace

TEST_F(RulesAgreement, TheLinterAndTheImportGiveTheSameVerdict) {
    for (const Case& c : brokenCatalogues()) {
        SCOPED_TRACE(c.name);
        const auto source = masterdata::MasterSource::readFolder(catalogue(c));
        const auto faults = masterdata::Linter::lint(source);
        std::set<std::string> linted;
        std::string described;
        for (const auto& f : faults) {
            linted.insert(f.file.substr(0, f.file.size() - 4) + ":" + f.column);
            described += f.toString() + "\n";
        }
        std::set<std::string> named;
        const bool refused = importRefuses(source, &named);
        EXPECT_EQ(refused, !faults.empty()) << described;
        EXPECT_EQ(c.edit == nullptr, faults.empty()) << described;
        for (const auto& fault : named) EXPECT_TRUE(linted.count(fault)) << fault << " not linted:\n" << described;
    }
}

// The import judges only its document's tables, beside the tables they refer to: for each document, the faults are
// those the whole catalogue has in its tables, in the same order.
TEST_F(RulesAgreement, ADocumentsTablesJudgedAloneGiveTheirFaultsInTheWholeCatalogue) {
    for (const Case& c : brokenCatalogues()) {
        SCOPED_TRACE(c.name);
        const auto source = masterdata::MasterSource::readFolder(catalogue(c));
        MasterRules::Catalogue whole;
        for (const auto& [name, t] : source.getTables()) {
            std::vector<MasterRules::Row> rows;
            for (const auto& row : t.getRows()) rows.push_back({row.line, row.fields});
            whole.emplace(name, MasterRules::Table(name, t.getHeader(), std::move(rows)));
        }
        const auto all = MasterRules::check(whole);
        for (int type : {DatabaseSchema::kMasterVersion, DatabaseSchema::kMasterGame, DatabaseSchema::kMasterSprout,
                         DatabaseSchema::kMasterSproutEvent}) {
            SCOPED_TRACE(DatabaseSchema::kDocumentNames[static_cast<std::size_t>(type)]);
            std::set<std::string> own;
            for (const auto& declaration : DatabaseSchema::kTables)
                if (declaration.isMaster && declaration.masterType == type) own.insert(declaration.name);
            MasterRules::Catalogue referenced;
            for (const auto& [name, t] : whole)
                if (own.count(name) ||
                    std::find(std::begin(MasterRules::kReferencedTables), std::end(MasterRules::kReferencedTables),
                              name) != std::end(MasterRules::kReferencedTables))
                    referenced.emplace(name, t);
            std::vector<MasterRules::Violation> expected;
            for (const auto& v : all)
                if (own.count(v.table)) expected.push_back(v);
            EXPECT_EQ(described(MasterRules::check(whole, own)), described(expected));
            EXPECT_EQ(described(MasterRules::check(referenced, own)), described(expected));
        }
    }
}
