// sprout-layout FILE.csb [--play NAME] [--loop] [--frames N] [--screenshot OUT.png] [--center]
//                        [--size WxH] [--search-path DIR]... [--validate] [--list]
// Shows a layout and its animations without the game, writes screenshots headless, and checks layouts.
#include "LayoutViewer.h"

#include "engine/FileUtils.h"
#include "engine/LayoutLoader.h"
#include "engine/LayoutValidator.h"
#include "engine/Node.h"
#include "engine/Timeline.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Printed for --help, which exits with 0, and also after an unknown option or when no file is
// given, which both exit with 2.
void usage() {
    std::puts(
        "usage: sprout-layout FILE.csb [options]\n"
        "  --play NAME         play the animation NAME (once, or with --loop repeating)\n"
        "  --loop              loop the animation\n"
        "  --frames N          frames (1/30 s) to step before the screenshot (default: the animation's length)\n"
        "  --screenshot OUT    render headless and write OUT (.png or .jpg)\n"
        "  --center            place the layout's root at the middle of the screen\n"
        "  --size WxH          screen size in points (default 750x1334)\n"
        "  --search-path DIR   also look for files in DIR (repeatable; the file's own folder comes first)\n"
        "  --validate          check FILE (and what it embeds) and print every fault; exit 1 on any\n"
        "  --list              print the node tree and the animations\n"
        "Window keys: space replays, A/D previous/next animation, L toggles the loop, Esc closes.");
}

// Prints a node before its children, depth first. The empty string padded to depth * 2 makes the
// indent, so depth 3 starts after six spaces. Children of a hidden node are still listed, and only
// nodes with their own flag off are marked.
void printTree(const engine::Node* node, int depth) {
    const auto& size = node->getContentSize();
    std::printf("%*s%s  pos (%.0f, %.0f) size (%.0f x %.0f)%s\n", depth * 2, "",
                node->getName().empty() ? "(unnamed)" : node->getName().c_str(), node->getPositionX(),
                node->getPositionY(), size.width, size.height, node->isVisible() ? "" : " hidden");
    for (const engine::Node* child : node->getChildren()) printTree(child, depth + 1);
}

}  // namespace

// Parses the arguments, sets the search paths, then runs one mode: --validate wins over --list,
// and both win over showing the layout. Exit code 2 means a bad command line, 1 a failure with the
// layout or its output, 0 success.
int main(int argc, char** argv) {
    sprout_layout::ViewerOptions options;
    std::vector<std::string> searchPaths;
    bool validate = false;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again: with --play at index 2 it returns argv[3] and parsing goes on at 4. The next word
        // is taken whatever it is, even one starting with a dash. At the end of the line it exits
        // the process itself.
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "sprout-layout: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg == "--play") {
            options.animation = value("--play");
        } else if (arg == "--loop") {
            options.loop = true;
        } else if (arg == "--frames") {
            options.frames = std::atoi(value("--frames").c_str());
        } else if (arg == "--screenshot") {
            options.screenshot = value("--screenshot");
        } else if (arg == "--center") {
            options.center = true;
        } else if (arg == "--size") {
            const std::string size = value("--size");
            // sscanf writes straight into the options, so a bad size must end the run here. Both
            // numbers have to lie in 1 to 8192; "0x100" reads as width 0 and is refused.
            if (std::sscanf(size.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0 || options.width > 8192 || options.height > 8192) {
                std::fprintf(stderr, "sprout-layout: --size wants WxH, for example 750x1334\n");
                return 2;
            }
        } else if (arg == "--search-path") {
            searchPaths.push_back(value("--search-path"));
        } else if (arg == "--validate") {
            validate = true;
        } else if (arg == "--list") {
            list = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // Comes after the known options, so whatever still starts with a dash is refused
            // instead of being taken as the file name.
            std::fprintf(stderr, "sprout-layout: unknown option %s\n", arg.c_str());
            usage();
            return 2;
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            std::fprintf(stderr, "sprout-layout: one layout file at a time\n");
            return 2;
        }
    }
    if (options.file.empty()) {
        usage();
        return 2;
    }

    // The file's folder first, so the layouts and pictures next to it are found by bare name.
    std::error_code error;
    // For art/menu.csb the first search folder becomes the absolute path of art, and the file is
    // reduced to menu.csb below. The folders from --search-path follow in the order given.
    const std::filesystem::path path = std::filesystem::absolute(options.file, error);
    std::vector<std::string> paths{path.parent_path().string()};
    for (const std::string& extra : searchPaths) paths.push_back(std::filesystem::absolute(extra, error).string());
    engine::FileUtils::getInstance()->setSearchPaths(paths);
    options.file = path.filename().string();

    if (validate) {
        // Prints one line per issue and needs neither a renderer nor a window, so the exit code
        // can serve in scripts.
        const auto issues = engine::LayoutValidator::validateFile(options.file);
        for (const auto& issue : issues) std::printf("%s\n", issue.toString().c_str());
        if (issues.empty()) std::printf("%s: ok\n", options.file.c_str());
        return issues.empty() ? 0 : 1;
    }
    if (list) {
        engine::Node* root = engine::LayoutLoader::createNode(options.file);
        if (!root) return 1;
        // No scene holds this root, so an explicit reference keeps it alive while the tree is
        // printed; release() gives it back.
        root->retain();
        printTree(root, 0);
        root->release();
        engine::Timeline* timeline = engine::LayoutLoader::createTimeline(options.file);
        // A layout without a timeline lists only its tree and still exits with 0.
        if (timeline) {
            std::printf("timeline: frames 0-%d at %.0f per second\n", timeline->getDuration(),
                        timeline->getFrameRate());
            for (const auto& info : timeline->getAnimationInfos()) {
                std::printf("  %s  %d-%d\n", info.name.c_str(), info.startFrame, info.endFrame);
            }
        }
        return 0;
    }

    sprout_layout::LayoutViewer viewer(options);
    // The screenshot path alone picks the mode. The frame count matters only with it, since
    // runWindow runs on real time until it is closed.
    return options.screenshot.empty() ? viewer.runWindow() : viewer.runHeadless();
}
