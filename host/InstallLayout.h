// InstallLayout: where the running `sprout` finds its runtime assets (layouts, pictures, sounds, particles) and the
// master data published with it. An installed game (`cmake --install`, the Debian package) keeps them in its data
// folder beside the executable (bin/sprout → share/sprout/Resources and share/sprout/master, the relative path the
// build settled on), so it runs from any working directory and from a package unpacked under any root; a game run
// from its build folder uses the build's own copies. Found once from /proc/self/exe. Main thread.
#pragma once

#include <string>

namespace host {

struct InstallLayout {
    std::string resourcesDir;  // runtime assets; ends with '/'
    std::string masterDir;     // the published master-data documents; ends with '/'
    bool installed = false;    // true when both came from beside the executable

    // The layout of this process (computed on first use).
    static const InstallLayout& current();
    // The layout for an executable at `executablePath`: the installed folders when they exist, else the build's.
    static InstallLayout forExecutable(const std::string& executablePath);
};

// The master-data address a run uses when --master-url is not given: the build setting when one was set,
// otherwise file:// of the published documents of this layout.
std::string defaultMasterUrl();
// The ad wall's address when --wall-url is not given: the build setting when one was set, otherwise file:// of
// the wall folder shipped in this layout's Resources.
std::string defaultWallUrl();

}  // namespace host
