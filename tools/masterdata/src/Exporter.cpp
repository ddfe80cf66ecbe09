#include "Exporter.h"

#include <filesystem>

#include "Catalogue.h"
#include "Document.h"
#include "engine/FileUtils.h"

namespace masterdata {

namespace fs = std::filesystem;

bool Exporter::exportFolder(const std::string& publishedFolder, const std::string& outFolder, uint8_t scrambleKey,
                            std::ostream& log) {
    std::string error;
    auto texts = Catalogue::readPublished(publishedFolder, scrambleKey, error);
    if (!texts) {
        log << "masterdata: " << error << " (a published folder holds prd/*.zip); nothing exported\n";
        return false;
    }
    auto catalogue = Catalogue::fromDocuments(*texts, error);
    if (!catalogue) {
        log << "masterdata: " << error << "; nothing exported\n";
        return false;
    }
    std::error_code ec;
    const fs::path out = fs::absolute(outFolder, ec);
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) {
        log << "masterdata: cannot create " << out.string() << (ec ? ": " + ec.message() : "") << "\n";
        return false;
    }
    for (const auto& entry : fs::directory_iterator(out, ec))
        if (entry.path().extension() == ".tsv") {
            log << "masterdata: " << out.string() << " already holds sources (" << entry.path().filename().string()
                << "); export into an empty folder; nothing exported\n";
            return false;
        }
    for (const auto& [name, table] : catalogue->getTables()) {
        auto line = [](const std::vector<std::string>& fields) {
            std::string text;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i > 0) text += '\t';
                text += TsvTable::escapeField(fields[i]);
            }
            text += '\n';
            return text;
        };
        std::string text = line(table.columns);
        for (const auto& row : table.rows) text += line(row);
        const fs::path path = out / MasterSource::fileNameOf(name);
        if (!engine::FileUtils::getInstance()->writeDataAtomically(
                path.string(), reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
            log << "masterdata: cannot write " << path.string() << "\n";
            return false;
        }
    }
    // The export is only good if it publishes back to what was read.
    const MasterSource source = MasterSource::readFolder(out.string());
    for (const auto& [type, original] : *texts) {
        std::string rebuilt;
        try {
            rebuilt = Document::build(source, type, VersionOverrides{}).dump();
        } catch (const std::exception&) {
            rebuilt.clear();  // a value the sources cannot carry as the document's column type
        }
        if (rebuilt == original) continue;
        log << "masterdata: the exported sources would not publish " << Document::documentPath(type)
            << " as it is (a document this publisher did not write?); the export in " << out.string()
            << " is incomplete\n";
        return false;
    }
    return true;
}

}  // namespace masterdata
