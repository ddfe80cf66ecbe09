#include "AppAssets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SproutSettings.h"

namespace masterdata {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

std::vector<std::string> splitSpaces(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Rows of a tab-separated listing of the asset sources ('#' lines and empty lines skipped), keyed by the number in
// the first field; a row whose first field is no number is skipped (the renderer would fail the build on it).
std::map<long long, std::vector<std::string>> readListing(const fs::path& file) {
    std::map<long long, std::vector<std::string>> rows;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fields = splitTabs(line);
        if (fields[0].empty() || fields[0].find_first_not_of("0123456789") != std::string::npos) continue;
        rows[std::stoll(fields[0])] = std::move(fields);
    }
    return rows;
}

std::string threeDigits(long long n) {
    char text[32];
    std::snprintf(text, sizeof text, "%03lld", n);
    return text;
}

std::string twoDigits(long long n) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld", n);
    return text;
}

constexpr const char* kSproutBodyLayout = "csb/main_pirrin_body.csb";

}  // namespace

const std::vector<std::string>& AppAssets::animationSets() {
    // The sprout body's one set today: wait, grow and pull of main_pirrin_body.csb.
    static const std::vector<std::string> kSets = {"default"};
    return kSets;
}

std::string AppAssets::defaultFolder() {
    std::error_code ec;
    if (fs::is_regular_file(fs::path(SPROUT_SOURCE_ASSETS_DIR) / "sprout/kinds.tsv", ec))
        return SPROUT_SOURCE_ASSETS_DIR;
    const fs::path tool = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = tool.parent_path().parent_path() / SPROUT_INSTALL_DATADIR / "Resources";
        if (fs::is_directory(installed / "material", ec)) return installed.string();
    }
    return "";
}

std::optional<AppAssets> AppAssets::open(const std::string& folder, std::string& error) {
    std::error_code ec;
    fs::path root = fs::absolute(folder, ec);
    AppAssets assets;
    if (fs::is_regular_file(root / "sprout/kinds.tsv", ec)) {
        assets.m_kind = kKind::kSourceTree;
        const fs::path parts = root / "sprout/parts";
        for (const auto& [id, fields] : readListing(root / "sprout/kinds.tsv")) {
            // id shape head light outline stem leaf accent eye face accessories
            std::string lacks;
            if (fields.size() < 10) {
                lacks = "its row in sprout/kinds.tsv has " + std::to_string(fields.size()) + " fields, not 11";
            } else if (!fs::exists(parts / ("shape_" + fields[1] + ".txt"))) {
                lacks = "sprout/parts/shape_" + fields[1] + ".txt";
            } else if (!fs::exists(parts / ("face_" + fields[9] + ".svg"))) {
                lacks = "sprout/parts/face_" + fields[9] + ".svg";
            } else if (fields.size() > 10) {
                for (const auto& accessory : splitSpaces(fields[10])) {
                    bool found = false;
                    for (const char* layer : {"back", "headback", "skin", "head", "front"})
                        found = found || fs::exists(parts / (std::string(layer) + "_" + accessory + ".svg"));
                    if (!found) {
                        lacks = "any sprout/parts/*_" + accessory + ".svg";
                        break;
                    }
                }
            }
            assets.m_kindLooks[id] = lacks;
        }
        for (const auto& [id, fields] : readListing(root / "ranking/events.tsv")) {
            // fileId title ribbon ribbonDark decor
            std::string lacks;
            if (fields.size() < 5)
                lacks = "its row in ranking/events.tsv has " + std::to_string(fields.size()) + " fields, not 5";
            else if (!fs::exists(root / "ranking" / ("decor_" + fields[4] + ".svg")))
                lacks = "ranking/decor_" + fields[4] + ".svg";
            assets.m_eventSets[id] = lacks;
        }
    } else {
        if (!fs::is_directory(root / "material", ec) && fs::is_directory(root / "Resources/material", ec))
            root /= "Resources";
        if (!fs::is_directory(root / "material", ec)) {
            error = folder +
                    " is neither the source tree's assets folder (sprout/kinds.tsv) nor an installed game's "
                    "Resources folder (material/)";
            return std::nullopt;
        }
        assets.m_kind = kKind::kInstalled;
    }
    assets.m_folder = root.string();
    return assets;
}

bool AppAssets::has(const std::string& relative) const {
    std::error_code ec;
    return fs::is_regular_file(fs::path(m_folder) / relative, ec);
}

std::string AppAssets::missingFiles(const std::vector<std::string>& relatives) const {
    std::string missing;
    for (const auto& relative : relatives)
        if (!has(relative)) missing += (missing.empty() ? "" : ", ") + relative;
    return missing.empty() ? "" : "no " + missing + " in " + m_folder;
}

std::string AppAssets::missingSproutPictures(long long sproutId) const {
    const std::string n = threeDigits(sproutId - 1);
    if (m_kind == kKind::kInstalled)
        return missingFiles({"material/pirrin/original/pirrin_" + n + ".png",
                             "material/pirrin/main/pirrin_" + n + ".png", "material/pirrin/book/pirrin_" + n + "_0.png",
                             "material/pirrin/book/pirrin_" + n + "_1.png"});
    auto it = m_kindLooks.find(sproutId);
    if (it == m_kindLooks.end())
        return "sprout/kinds.tsv in " + m_folder + " gives no look for sprout " + std::to_string(sproutId) +
               ", so the app has no picture pirrin_" + n + ".png";
    if (!it->second.empty())
        return "the look of sprout " + std::to_string(sproutId) + " cannot be drawn: no " + it->second + " in " +
               m_folder;
    return "";
}

std::string AppAssets::missingSound(const std::string& name) const {
    if (name.empty()) return "";  // a kind without a sound is silent on purpose
    const bool safe = name.find('/') == std::string::npos && name.find("..") == std::string::npos;
    if (m_kind == kKind::kInstalled) return safe ? missingFiles({"sound/se/" + name + ".mp3"}) : "no such sound";
    return safe ? missingFiles({"sound/se/" + name + ".recipe"}) : "no such sound";
}

std::string AppAssets::missingAnimation(const std::string& name) const {
    bool known = false;
    for (const auto& set : animationSets()) known = known || set == name;
    if (!known) {
        std::string sets;
        for (const auto& set : animationSets()) sets += (sets.empty() ? "\"" : ", \"") + set + "\"";
        return "the sprout body has no animation set of this name (it has " + sets + ")";
    }
    return missingFiles({kSproutBodyLayout});
}

std::string AppAssets::missingEventPictures(long long rankingFileId) const {
    const std::string f = std::to_string(rankingFileId);
    if (m_kind == kKind::kInstalled) {
        std::vector<std::string> files = {"material/ranking/logo/logo_" + f + ".png"};
        for (int grade = 0; grade < 4; ++grade)
            files.push_back("material/ranking/trophy/trophy_" + f + "_" + std::to_string(grade) + ".png");
        return missingFiles(files);
    }
    auto it = m_eventSets.find(rankingFileId);
    if (it == m_eventSets.end())
        return "ranking/events.tsv in " + m_folder + " has no picture set " + f + ", so the app has no logo_" + f +
               ".png and no trophy_" + f + "_0..3.png";
    if (!it->second.empty()) return "the picture set " + f + " cannot be drawn: no " + it->second + " in " + m_folder;
    return "";
}

std::string AppAssets::missingMedalPicture(long long medalId) const {
    if (m_kind == kKind::kInstalled) return missingFiles({"material/medal/medal_" + twoDigits(medalId - 1) + ".png"});
    return missingFiles({"svg/medal/medal.template.svg"});
}

}  // namespace masterdata
