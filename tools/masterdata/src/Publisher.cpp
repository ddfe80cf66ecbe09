#include "Publisher.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "AppAssets.h"
#include "Catalogue.h"
#include "Linter.h"
#include "TableDiff.h"
#include "engine/FileUtils.h"

namespace masterdata {
namespace {

namespace fs = std::filesystem;

constexpr std::array<int, 3> kContentDocuments = {DatabaseSchema::kMasterGame, DatabaseSchema::kMasterSprout,
                                                  DatabaseSchema::kMasterSproutEvent};

// The version row of a version document: the versions of game, sprout and sproutEvent (by kMasterType) and
// everyTimeUpdate; nullopt when the document has no readable row.
struct VersionRow {
    std::array<long long, 4> versions{};
    bool everyTimeUpdate = false;
};

std::optional<VersionRow> versionRow(const std::string& text) {
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.contains("version") || !json["version"].is_array() || json["version"].size() < 3)
        return std::nullopt;
    const auto& table = json["version"];
    const auto& names = table[0];
    VersionRow row;
    int found = 0;
    for (std::size_t i = 0; names.contains("key_" + std::to_string(i)); ++i) {
        const auto& name = names["key_" + std::to_string(i)];
        const auto& value = table[2]["key_" + std::to_string(i)];
        if (!name.is_string() || !value.is_number_integer()) continue;
        const std::string column = name.get<std::string>();
        for (int type : kContentDocuments)
            if (column == DatabaseSchema::kDocumentNames[type]) {
                row.versions[type] = value.get<long long>();
                ++found;
            }
        if (column == "everyTimeUpdate") row.everyTimeUpdate = value.get<long long>() == 1;
    }
    if (found != 3) return std::nullopt;
    return row;
}

template <class Overrides>
auto& overrideOf(Overrides& overrides, int type) {
    return type == DatabaseSchema::kMasterGame     ? overrides.game
           : type == DatabaseSchema::kMasterSprout ? overrides.sprout
                                                   : overrides.sproutEvent;
}

std::string text(const MasterSource& source, int type, const VersionOverrides& versions) {
    return Document::build(source, type, versions).dump();
}

// A new folder beside OUT/prd for the documents of one publish; removed with its content when the publish ends.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& out) {
        std::string pattern = (out / ".prd-publishing-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~StagingFolder() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

bool Publisher::publish(const std::string& sourceFolder, const std::string& outFolder, const Options& options,
                        std::ostream& log) {
    for (int type : kContentDocuments) {
        const auto& version = overrideOf(options.versions, type);
        if (version && (*version < 0 || *version > DatabaseSchema::kLargestVersion)) {
            log << "masterdata: the " << DatabaseSchema::kDocumentNames[type] << " version " << *version
                << " is not a whole number from 0 to " << DatabaseSchema::kLargestVersion << "; nothing published\n";
            return false;
        }
    }
    const std::string assetsFolder = options.assetsFolder.empty() ? AppAssets::defaultFolder() : options.assetsFolder;
    if (assetsFolder.empty()) {
        log << "masterdata: cannot find the game's assets to check the catalogue against; name them with --assets "
               "DIR (the source tree's assets/ or an installed game's Resources/); nothing published\n";
        return false;
    }
    std::string error;
    auto assets = AppAssets::open(assetsFolder, error);
    if (!assets) {
        log << "masterdata: " << error << "; nothing published\n";
        return false;
    }
    MasterSource source = MasterSource::readFolder(sourceFolder);
    std::vector<Fault> faults = Linter::lint(source, &*assets);
    if (!faults.empty()) {
        for (const auto& f : faults) log << f.toString() << "\n";
        log << "masterdata: " << faults.size() << " fault(s) in " << sourceFolder << "; nothing published\n";
        return false;
    }
    // A path from the command line means the working directory's, never the engine's writable folder (which a
    // relative name would be resolved under).
    std::error_code ec;
    const fs::path out = fs::absolute(outFolder, ec);
    if (ec) {
        log << "masterdata: cannot use " << outFolder << ": " << ec.message() << "\n";
        return false;
    }
    const fs::path prd = out / "prd";

    // What OUT holds now: nothing (a first publish), or a readable set of documents.
    std::optional<std::map<int, std::string>> held;
    std::optional<VersionRow> heldVersions;
    if (Catalogue::isPublishedFolder(out.string())) {
        held = Catalogue::readPublished(out.string(), options.scrambleKey, error);
        if (held) heldVersions = versionRow((*held)[DatabaseSchema::kMasterVersion]);
        if (!held || !heldVersions) {
            log << "masterdata: cannot read what " << out.string() << " holds ("
                << (held ? "its version document has no version row" : error)
                << "); publish into an empty folder, or repair that one; nothing published\n";
            return false;
        }
    }

    // The versions: the sources' (or the options'), checked against the held ones, raised by `bump`.
    VersionOverrides versions = options.versions;
    auto sourceVersions = versionRow(text(source, DatabaseSchema::kMasterVersion, versions));
    if (!sourceVersions) {
        log << "masterdata: version.tsv holds no version row; nothing published\n";
        return false;
    }
    std::map<int, std::string> texts;
    std::vector<std::string> refusals;
    for (int type : kContentDocuments) {
        texts[type] = text(source, type, versions);
        if (!heldVersions) continue;
        const std::string name = DatabaseSchema::kDocumentNames[type];
        const long long wanted = sourceVersions->versions[type], was = heldVersions->versions[type];
        const bool changed = (*held)[type] != texts[type];
        long long version = wanted;
        if (options.bump) {
            version = std::max(wanted, changed ? was + 1 : was);
        } else if (wanted < was && !sourceVersions->everyTimeUpdate) {
            refusals.push_back("the " + name + " version " + std::to_string(wanted) + " is lower than the " +
                               std::to_string(was) + " that " + out.string() +
                               " holds: games never download a lower version (raise it above " + std::to_string(was) +
                               ", or pass --bump; rolling back needs --every-time-update)");
        } else if (wanted == was && changed) {
            refusals.push_back("the " + name + " document changed but its version stays " + std::to_string(was) +
                               ", so games that have version " + std::to_string(was) +
                               " never download it (raise it in version.tsv or with --version-" +
                               (type == DatabaseSchema::kMasterSproutEvent ? std::string("sprout-event") : name) +
                               ", or pass --bump)");
        }
        if (version > DatabaseSchema::kLargestVersion) {
            refusals.push_back("the " + name + " version would pass " +
                               std::to_string(DatabaseSchema::kLargestVersion));
            continue;
        }
        overrideOf(versions, type) = version;
    }
    if (!refusals.empty()) {
        for (const auto& r : refusals) log << "masterdata: " << r << "\n";
        log << "masterdata: nothing published\n";
        return false;
    }
    texts[DatabaseSchema::kMasterVersion] = text(source, DatabaseSchema::kMasterVersion, versions);

    if (options.changes) {
        std::ostream& report = *options.changes;
        auto after = Catalogue::fromDocuments(texts, error);
        auto before = held ? Catalogue::fromDocuments(*held, error) : std::optional<Catalogue>(Catalogue());
        if (after && before) {
            report << "masterdata: changes from what " << out.string() << " held"
                   << (held ? "" : " (nothing: every row is new)") << ":\n";
            TableDiff::print(TableDiff::compare(*before, *after), report, held.has_value());
        }
        auto published = versionRow(texts[DatabaseSchema::kMasterVersion]);
        if (published)
            report << "masterdata: versions game " << published->versions[DatabaseSchema::kMasterGame] << ", sprout "
                   << published->versions[DatabaseSchema::kMasterSprout] << ", sproutEvent "
                   << published->versions[DatabaseSchema::kMasterSproutEvent]
                   << (published->everyTimeUpdate ? ", every time update" : "") << "\n";
    }

    // Every document that differs from the held one is written beside prd/ first, then renamed into place: the
    // content documents, then the version document.
    std::vector<int> order(kContentDocuments.begin(), kContentDocuments.end());
    order.push_back(DatabaseSchema::kMasterVersion);
    std::vector<int> writes;
    for (int type : order)
        if (!held || (*held)[type] != texts[type]) writes.push_back(type);
    if (writes.empty()) return true;

    fs::create_directories(prd, ec);
    if (ec || !fs::is_directory(prd)) {
        log << "masterdata: cannot create " << prd.string() << ": "
            << (ec ? ec.message() : std::string("not a directory")) << "\n";
        return false;
    }
    StagingFolder staging(out);
    if (staging.path().empty()) {
        log << "masterdata: cannot create a folder beside " << prd.string() << " to write the documents in\n";
        return false;
    }
    for (int type : writes) {
        auto archive = Document::pack(texts[type], Document::entryName(type), options.scrambleKey);
        const fs::path path = staging.path() / fs::path(Document::documentPath(type)).filename();
        if (!archive || !engine::FileUtils::getInstance()->writeDataAtomically(path.string(), *archive)) {
            log << "masterdata: cannot write " << path.string() << "; nothing published\n";
            return false;
        }
    }
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const fs::path from = staging.path() / fs::path(Document::documentPath(writes[i])).filename();
        const fs::path to = out / Document::documentPath(writes[i]);
        if (!engine::FileUtils::getInstance()->moveFile(from.string(), to.string())) {
            log << "masterdata: cannot write " << to.string();
            if (i > 0)
                log << " (the documents before it are in place; the version document is not, so games go on "
                       "with what they had)";
            log << "\n";
            return false;
        }
        if (options.onPlaced) options.onPlaced(Document::documentPath(writes[i]));
    }
    return true;
}

}  // namespace masterdata
