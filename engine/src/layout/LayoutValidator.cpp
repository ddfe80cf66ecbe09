// Checks layout files; the rules are those of LAYOUT_FORMAT.md next to this file.
#include "engine/LayoutValidator.h"

#include "engine/FileUtils.h"
#include "engine/ParticleEmitter.h"
#include "layout/LayoutDocument.h"

#include <algorithm>
#include <set>

namespace engine {

namespace {

// Checks a layout together with the layouts and particle files it refers to, gathering the
// problems into one list instead of stopping at the first. validateFile reads the text and passes
// it to validateData, which parses the root and starts the recursive walk; validateDocument stops
// after parsing its one document. The walk keeps two records: names already reported on, and the
// chain of layouts from the root down to the current one. The root's name has to be in the chain
// before the walk starts.
struct Walker {
    std::vector<LayoutIssue> issues;
    std::set<std::string> checked;  // files whose own content was checked already

    void follow(const layout::LayoutDocument& document, const std::string& fileName, std::vector<std::string>& chain) {
        for (const layout::EmbeddedReference& particle : document.particles) {
            // The prefix keeps particle names apart from layout names in the same set. A particle
            // file is read once, so a missing or bad one is reported only at the first node that
            // names it.
            if (!checked.insert("particle:" + particle.file).second) continue;
            auto text = FileUtils::getInstance()->getStringFromFile(particle.file);
            if (!text) {
                issues.push_back({fileName, particle.nodePath, "particle file \"" + particle.file + "\" not found"});
                continue;
            }
            std::string error;
            if (!ParticleConfig::parse(*text, particle.file, &error)) {
                issues.push_back({fileName, particle.nodePath, "particle file " + error});
            }
        }
        for (const layout::EmbeddedReference& reference : document.embedded) {
            if (reference.file.empty()) continue;
            // The chain holds just the open path, not every file seen: a layout embedded twice
            // side by side passes, while a embedding b embedding a is caught inside b. Without
            // this test the recursion would not end.
            if (std::find(chain.begin(), chain.end(), reference.file) != chain.end()) {
                issues.push_back({fileName, reference.nodePath, "layout \"" + reference.file + "\" embeds itself"});
                continue;
            }
            auto text = FileUtils::getInstance()->getStringFromFile(reference.file);
            if (!text) {
                issues.push_back(
                    {fileName, reference.nodePath, "embedded layout \"" + reference.file + "\" not found"});
                continue;
            }
            std::vector<LayoutIssue> own;
            auto embedded = layout::parseLayoutDocument(*text, reference.file, own);
            // A repeated file is parsed again because its animations and nested references are
            // needed below, but its own issues are kept only the first time.
            const bool first = checked.insert(reference.file).second;
            if (first) issues.insert(issues.end(), own.begin(), own.end());
            if (!embedded) {
                if (!first) continue;
                issues.push_back(
                    {fileName, reference.nodePath, "embedded layout \"" + reference.file + "\" cannot be built"});
                continue;
            }
            if (!reference.playAnimation.empty()) {
                // A layout without a timeline counts as having no animations, so a requested name
                // is then reported as unknown.
                const auto& animations = embedded->timeline ? embedded->timeline->animations
                                                            : std::vector<Timeline::AnimationInfo>{};
                const bool known = std::any_of(animations.begin(), animations.end(),
                                               [&](const auto& a) { return a.name == reference.playAnimation; });
                if (!known) {
                    issues.push_back({fileName, reference.nodePath,
                                      "embedded layout \"" + reference.file + "\" has no animation \"" +
                                          reference.playAnimation + "\""});
                }
            }
            // The push and the pop must stay paired around the call, or a later sibling would be
            // taken for a child of this file.
            chain.push_back(reference.file);
            follow(*embedded, reference.file, chain);
            chain.pop_back();
        }
    }
};

}  // namespace

std::string LayoutIssue::toString() const {
    std::string text = file;
    if (!node.empty()) text += ": node \"" + node + "\"";
    return text + ": " + message;
}

std::vector<LayoutIssue> LayoutValidator::validateDocument(std::string_view bytes, const std::string& fileName) {
    std::vector<LayoutIssue> issues;
    layout::parseLayoutDocument(bytes, fileName, issues);
    return issues;
}

std::vector<LayoutIssue> LayoutValidator::validateData(std::string_view bytes, const std::string& fileName) {
    Walker walker;
    auto document = layout::parseLayoutDocument(bytes, fileName, walker.issues);
    walker.checked.insert(fileName);
    // With no document there is nothing to walk, and the issues from parsing are the whole result.
    if (document) {
        std::vector<std::string> chain{fileName};
        walker.follow(*document, fileName, chain);
    }
    return walker.issues;
}

std::vector<LayoutIssue> LayoutValidator::validateFile(const std::string& fileName) {
    auto text = FileUtils::getInstance()->getStringFromFile(fileName);
    if (!text) return {LayoutIssue{fileName, "", "file not found"}};
    return validateData(*text, fileName);
}

}  // namespace engine
