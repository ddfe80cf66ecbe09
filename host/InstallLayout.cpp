/*
 * Decides which folders the game reads its assets and master data from, and turns that choice into
 * default addresses. forExecutable starts from the build's folders and swaps both for the
 * installed ones only once a Resources folder is found beside the executable. current() runs it
 * once for this process, and the default addresses build on that result unless a build setting
 * takes precedence.
 */
#include "InstallLayout.h"

#include "SproutSettings.h"

#include <filesystem>
#include <system_error>

namespace host {
namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

InstallLayout InstallLayout::forExecutable(const std::string& executablePath) {
    InstallLayout layout;
    layout.resourcesDir = withSlash(SPROUT_BUILD_RESOURCES_DIR);
    layout.masterDir = withSlash(SPROUT_BUILD_MASTER_DIR);
    if (executablePath.empty()) return layout;
    std::error_code error;
    // The weakly canonical form accepts a path whose tail does not exist, so a missing data folder
    // is caught by the directory test below.
    const auto dataDir = std::filesystem::weakly_canonical(
        std::filesystem::path(executablePath).parent_path() / SPROUT_INSTALL_DATA_FROM_BIN, error);
    if (error || !isDirectory(dataDir / "Resources")) return layout;
    layout.resourcesDir = withSlash((dataDir / "Resources").string());
    layout.masterDir = withSlash((dataDir / "master").string());
    layout.installed = true;
    return layout;
}

const InstallLayout& InstallLayout::current() {
    static const InstallLayout layout = [] {
        std::error_code error;
        // When the link cannot be read, the empty path passed on selects the build's folders.
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        return forExecutable(error ? std::string() : self.string());
    }();
    return layout;
}

std::string defaultMasterUrl() {
    if (!SPROUT_MASTER_URL_IS_PUBLISHED) return SPROUT_MASTER_URL;
    std::string dir = InstallLayout::current().masterDir;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();  // the same form as the build setting's address
    return "file://" + dir;
}

std::string defaultWallUrl() {
    if (!SPROUT_AD_WALL_URL_IS_SHIPPED) return SPROUT_AD_WALL_URL;
    return "file://" + InstallLayout::current().resourcesDir + "houseWall/wall/";
}

}  // namespace host
