#include "Linter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "AssetCheck.h"
#include "HeaderCheck.h"
#include "master/MasterRules.h"

namespace masterdata {

const char* Fault::familyName(kFamily family) { return MasterRules::familyName(family); }

std::string Fault::toString() const {
    std::string out = file;
    if (line > 0) out += ":" + std::to_string(line);
    if (!column.empty()) out += ":" + column;
    return out + ": " + familyName(family) + ": " + message;
}

namespace {

using kFamily = Fault::kFamily;
using DatabaseSchema::TableDeclaration;

// Integers travel through the documents as JSON numbers, which the import reads as doubles.
constexpr long long kLargestExactInteger = 9007199254740992LL;  // 2^53

// Stricter than strtoll: one optional sign, then digits to the end of the text. Blanks, decimals
// such as "12.0" and a lone sign give nullopt, which callers treat as no value.
std::optional<long long> parseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    // 2^53 has 16 digits. Cutting off longer texts first keeps strtoll from overflowing, since 16
    // digits always fit a long long. Leading zeros count towards the 16.
    if (text.size() - i > 16) return std::nullopt;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Sixteen digits can still be too many: 9999999999999999 is refused here, while
    // 9007199254740992 passes. Above 2^53 a double can no longer hold each whole number.
    if (value > kLargestExactInteger || value < -kLargestExactInteger) return std::nullopt;
    return value;
}

// Accepts what strtod reads as a finite decimal number and requires that the whole text is used,
// so "1e3" passes and "12kg" does not.
std::optional<double> parseReal(const std::string& text) {
    // strtod skips leading blanks by itself, so " 5" would pass without this test. The cast is
    // needed because isspace is undefined for negative char values, which bytes above 127 can be.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // make a good number look bad.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The end pointer catches trailing text, ERANGE catches sizes such as "1e400", and isfinite
    // catches the words that strtod accepts for infinity and not-a-number.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    // Hexadecimal and exponent-free words like "nan" or "inf" are excluded by isfinite or by the digit check.
    for (char c : text)
        if (c == 'x' || c == 'X') return std::nullopt;
    return value;
}

// The import turns every number into text with "%lf" (six decimals) before storing it.
bool survivesImport(double value) {
    // The longest finite double prints as a sign, 309 digits, a point and six decimals, which fits
    // in 400 characters with the closing zero.
    char text[400];
    std::snprintf(text, sizeof text, "%lf", value);
    // Exact comparison is intended: the stored text must give back the same double. 0.1 prints as
    // "0.100000" and survives; 0.1234567 prints as "0.123457" and does not, and 0.0000001 becomes
    // 0.
    return std::strtod(text, nullptr) == value;
}

// Used for fault messages; quotes inside the text are not escaped, so the result is for reading
// and not for parsing.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// What only sources can get wrong (files, headers, field counts, types); the value rules are the game's
// (master/MasterRules.h), run over every table whose header is sound.
class Checker {
public:
    Checker(const MasterSource& source, const AppAssets* assets, std::vector<Fault>& faults)
        : m_source(source), m_assets(assets), m_faults(faults) {}

    void run() {
        checkFiles();
        checkTypes();
        MasterRules::Catalogue catalogue;
        for (const auto& name : m_usable) {
            const TsvTable& t = *table(name);
            std::vector<MasterRules::Row> rows;
            rows.reserve(t.getRows().size());
            for (const auto& row : t.getRows()) rows.push_back({row.line, row.fields});
            catalogue.emplace(name, MasterRules::Table(name, t.getHeader(), std::move(rows)));
        }
        for (auto& v : MasterRules::check(catalogue))
            m_faults.push_back({MasterSource::fileNameOf(v.table), v.line, v.column, v.family, v.message});
        if (m_assets)
            checkAssets(
                *m_assets, [&](const std::string& name) { return table(name); }, m_faults);
    }

private:
    // A table whose header is sound, under the game's column names; null otherwise.
    const TsvTable* table(const std::string& name) const {
        if (!m_usable.count(name)) return nullptr;
        auto reconciled = m_reconciled.find(name);
        return reconciled != m_reconciled.end() ? &reconciled->second : m_source.find(name);
    }

    void fault(const TsvTable& t, int line, const std::string& column, kFamily family, const std::string& message) {
        m_faults.push_back({t.getFileName(), line, column, family, message});
    }

    void checkFiles() {
        for (const auto& stray : m_source.getStrayFiles())
            m_faults.push_back({stray, 0, "", kFamily::kStructure, "the game declares no master table of this name"});
        for (const auto& decl : DatabaseSchema::kTables) {
            if (!decl.isMaster) continue;
            const TsvTable* t = m_source.find(decl.name);
            if (t == nullptr) continue;
            for (const auto& p : t->getProblems()) fault(*t, p.line, p.column, kFamily::kStructure, p.message);
            if (!t->hasHeader()) continue;
            std::vector<std::string> names = DatabaseSchema::columnNames(decl);
            if (t->getHeader() != names) {
                auto reconciled = reconcileHeader(*t, names, m_faults);
                if (!reconciled) continue;
                m_reconciled.emplace(decl.name, std::move(*reconciled));
            }
            m_usable.insert(decl.name);
            if (t->getRows().empty())
                if (const char* reason = DatabaseSchema::requiredTableReason(decl.name))
                    fault(*t, 0, "", kFamily::kMissingKey,
                          std::string("the table has no rows, and the game cannot run without it (") + reason + ")");
        }
    }

    void checkTypes() {
        for (const auto& decl : DatabaseSchema::kTables) {
            if (!decl.isMaster || !m_usable.count(decl.name)) continue;
            const TsvTable& t = *table(decl.name);
            std::vector<std::string> names = DatabaseSchema::columnNames(decl);
            for (const auto& row : t.getRows()) {
                for (std::size_t c = 0; c < names.size(); ++c) {
                    const char* doc = DatabaseSchema::documentDefinition(decl.columns[c].definition);
                    const std::string& text = row.fields[c];
                    if (std::string_view(doc) == DatabaseSchema::kDocReal) {
                        auto v = parseReal(text);
                        if (!v)
                            fault(t, row.line, names[c], kFamily::kType, "expected a number, found " + quoted(text));
                        else if (!survivesImport(*v))
                            fault(t, row.line, names[c], kFamily::kType,
                                  quoted(text) + " has more decimals than the import keeps (six)");
                    } else if (std::string_view(doc) != DatabaseSchema::kDocText) {
                        if (!parseInteger(text))
                            fault(t, row.line, names[c], kFamily::kType,
                                  "expected a whole number (at most 2^53 in size), found " + quoted(text));
                    }
                }
            }
        }
    }

    const MasterSource& m_source;
    const AppAssets* m_assets;
    std::vector<Fault>& m_faults;
    std::set<std::string> m_usable;
    std::map<std::string, TsvTable> m_reconciled;  // tables whose header differs from the game's, under the game's
};

}  // namespace

std::vector<Fault> Linter::lint(const MasterSource& source, const AppAssets* assets) {
    std::vector<Fault> faults;
    Checker(source, assets, faults).run();
    return faults;
}

}  // namespace masterdata
