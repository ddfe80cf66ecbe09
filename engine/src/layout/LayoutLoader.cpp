// Builds node trees and timelines from layout documents. The format is described in LAYOUT_FORMAT.md next to
// this file; the node kinds and their properties are the table in NodeTypes.cpp.
#include "engine/LayoutLoader.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Timeline.h"
#include "layout/LayoutBuild.h"
#include "layout/LayoutDocument.h"
#include "layout/NodeHooks.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

// The timelines' and the layouts' documents kept parsed (the game has about sixty files; each cache starts again
// when full).
constexpr std::size_t kKeptTimelines = 64;
constexpr std::size_t kKeptDocuments = 96;

// Counts the files above the one that embeds. The top file has 0 and each level adds one, so a
// file with 16 above it can embed nothing more.
constexpr std::size_t kMaxEmbeddingDepth = 16;

void logIssues(const std::vector<LayoutIssue>& issues) {
    for (const LayoutIssue& issue : issues) Log::error("LayoutLoader: %s", issue.toString().c_str());
}

// The parser returns nothing as soon as there is a single issue, so a returned document has no
// issues left to log.
std::optional<layout::LayoutDocument> parse(std::string_view bytes, const std::string& fileName) {
    std::vector<LayoutIssue> issues;
    auto document = layout::parseLayoutDocument(bytes, fileName, issues);
    if (!document) logIssues(issues);
    return document;
}

// A parsed document never changes, and is the same for the same bytes of the same file: the documents built last
// are kept, so the field's seventeen sprouts (each a layout that embeds another) parse each file once. A document
// that does not parse is not kept (it is refused, and logged, each time).
std::shared_ptr<const layout::LayoutDocument> parseKept(std::string_view bytes, const std::string& fileName) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const layout::LayoutDocument>> kept;
    std::string key = fileName;
    key.push_back('\0');
    key.append(bytes);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = kept.find(key); it != kept.end()) return it->second;
    }
    auto document = parse(bytes, fileName);
    if (!document) return nullptr;
    auto shared = std::make_shared<const layout::LayoutDocument>(std::move(*document));
    std::lock_guard<std::mutex> lock(mutex);
    if (kept.size() >= kKeptDocuments) kept.clear();
    kept.emplace(std::move(key), shared);
    return shared;
}

std::optional<std::string> readFile(const std::string& fileName) {
    auto text = FileUtils::getInstance()->getStringFromFile(fileName);
    if (!text) Log::error("LayoutLoader: layout file \"%s\" not found", fileName.c_str());
    return text;
}

// A sheet that cannot be loaded is only a warning, and the layout is still built.
void registerSheets(const layout::LayoutDocument& document, const std::string& fileName) {
    for (const std::string& sheet : document.spriteSheets) {
        if (!layout::registerSpriteSheet(sheet)) {
            Log::warning("LayoutLoader: %s: sprite sheet \"%s\" could not be loaded", fileName.c_str(), sheet.c_str());
        }
    }
}

// Sheets are registered first so that they are in place when the nodes are created and their
// properties applied. A failure anywhere in the tree sets context.failed, and the result is then
// nullptr even if the root itself was made: callers get a complete tree or none.
Node* buildDocument(const layout::LayoutDocument& document, layout::BuildContext& context) {
    registerSheets(document, context.fileName);
    Node* root = layout::buildNode(document.root, context);
    return context.failed ? nullptr : root;
}

}  // namespace

namespace layout {

// Expects a description that passed checkNode: reading "type" from a const object requires the key
// to exist. The node is created, gets its properties and then its children, each built completely
// before it is attached.
Node* buildNode(const Json& description, BuildContext& context) {
    const NodeTypeSpec* typeSpec = findNodeType(description["type"].get<std::string>());
    if (!typeSpec) {  // a checked document has none; kept for safety
        context.failed = true;
        return nullptr;
    }
    Node* node = typeSpec->create(description, context);
    if (!node) {
        Log::error("LayoutLoader: %s: node \"%s\": the %s could not be made", context.fileName.c_str(),
                   context.nodePath.empty() ? "(root)" : context.nodePath.c_str(), typeSpec->name.c_str());
        context.failed = true;
        return nullptr;
    }
    // Properties are applied in two passes because the order of keys in the description says
    // nothing about which depends on which. One that relies on another being set belongs in phase
    // 1. Entries without an apply function are skipped here.
    for (int phase = 0; phase < 2; ++phase) {
        for (const auto& [key, value] : description.items()) {
            auto property = typeSpec->properties.find(key);
            if (property != typeSpec->properties.end() && property->second.phase == phase && property->second.apply) {
                property->second.apply(node, value, context);
            }
        }
    }
    auto children = description.find("children");
    if (children != description.end()) {
        // nodePath is shared by the whole recursion and names the current node in error messages.
        // It is set for each child and put back after the loop, so the caller sees its own path
        // again.
        const std::string parentPath = context.nodePath;
        for (std::size_t i = 0; i < children->size(); ++i) {
            const Json& child = (*children)[i];
            const std::string name = child.value("name", std::string());
            context.nodePath = joinPath(parentPath, name.empty() ? std::string("#").append(std::to_string(i)) : name);
            Node* built = buildNode(child, context);
            // The failed child has already set context.failed. Going on with its siblings lets
            // their errors be logged in the same run.
            if (!built) continue;
            if (typeSpec->addChild) {
                typeSpec->addChild(node, built);
            } else {
                // The child's properties are applied by now, so its own z order is passed on to
                // the parent.
                node->addChild(built, built->getLocalZOrder());
            }
        }
        context.nodePath = parentPath;
    }
    return node;
}

Node* buildEmbedded(const std::string& fileName, BuildContext& context) {
    const char* where = context.nodePath.empty() ? "(root)" : context.nodePath.c_str();
    const bool cycle = fileName == context.fileName ||
                       std::find(context.embeddingChain.begin(), context.embeddingChain.end(), fileName) !=
                           context.embeddingChain.end();
    if (cycle || context.embeddingChain.size() >= kMaxEmbeddingDepth) {
        Log::error("LayoutLoader: %s: node \"%s\": layout \"%s\" embeds itself", context.fileName.c_str(), where,
                   fileName.c_str());
        context.failed = true;
        return nullptr;
    }
    auto bytes = FileUtils::getInstance()->getStringFromFile(fileName);
    if (!bytes) {
        Log::error("LayoutLoader: %s: node \"%s\": embedded layout \"%s\" not found", context.fileName.c_str(), where,
                   fileName.c_str());
        context.failed = true;
        return nullptr;
    }
    auto document = parseKept(*bytes, fileName);
    if (!document) {
        context.failed = true;
        return nullptr;
    }
    BuildContext inner;
    inner.fileName = fileName;
    inner.embeddingChain = context.embeddingChain;
    inner.embeddingChain.push_back(context.fileName);
    Node* root = buildDocument(*document, inner);
    if (!root) {
        context.failed = true;
        return nullptr;
    }
    if (document->timeline) {
        Timeline* timeline = Timeline::create(document->timeline);
        timeline->setTag(Timeline::kEmbeddedTag);
        root->runAction(timeline);
    }
    return root;
}

}  // namespace layout

Node* LayoutLoader::createNode(const std::string& fileName) {
    auto bytes = readFile(fileName);
    return bytes ? createNodeFromData(*bytes, fileName) : nullptr;
}

Node* LayoutLoader::createNodeFromData(std::string_view bytes, const std::string& fileName) {
    auto document = parseKept(bytes, fileName);
    if (!document) return nullptr;
    layout::BuildContext context;
    context.fileName = fileName;
    try {
        return buildDocument(*document, context);
    } catch (const layout::Json::exception& e) {
        // The document passed its checks; a value the builder still cannot read fails the layout, not the game.
        Log::error("LayoutLoader: %s: malformed layout: %s", fileName.c_str(), e.what());
        return nullptr;
    }
}

Node* LayoutLoader::createNodeFromData(const std::vector<uint8_t>& bytes, const std::string& fileName) {
    // The view refers to the caller's bytes without copying them, so they must stay unchanged
    // during the call.
    return createNodeFromData(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fileName);
}

Timeline* LayoutLoader::createTimeline(const std::string& fileName) {
    auto bytes = readFile(fileName);
    return bytes ? createTimelineFromData(*bytes, fileName) : nullptr;
}

Timeline* LayoutLoader::createTimelineFromData(std::string_view bytes, const std::string& fileName) {
    // A timeline's data never changes once made and is the same for the same bytes of the same file: the data of
    // the documents read last is kept, so a scene that plays a file's animation again (the header's yen animation
    // on every pull) does not parse the whole document again.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const layout::TimelineData>> made;
    std::string key = fileName;
    key.push_back('\0');
    key.append(bytes);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = made.find(key); it != made.end()) return Timeline::create(it->second);
    }
    auto document = parse(bytes, fileName);
    if (!document) return nullptr;
    std::shared_ptr<const layout::TimelineData> data = document->timeline;
    if (!data) {
        auto empty = std::make_shared<layout::TimelineData>();
        empty->fileName = fileName;
        data = std::move(empty);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (made.size() >= kKeptTimelines) made.clear();
        made.emplace(std::move(key), data);
    }
    return Timeline::create(std::move(data));
}

// Reads only the sheet list and skips the document checks. Broken JSON or a missing list gives an
// empty result, and entries that are not text are left out: ["a", 3, "b"] gives "a" and "b".
std::vector<std::string> LayoutLoader::getSpriteSheets(std::string_view bytes) {
    const layout::Json json = layout::Json::parse(bytes, nullptr, false);
    std::vector<std::string> sheets;
    if (!json.is_object()) return sheets;
    auto list = json.find("spriteSheets");
    if (list == json.end() || !list->is_array()) return sheets;
    for (const auto& sheet : *list) {
        if (sheet.is_string()) sheets.push_back(sheet.get<std::string>());
    }
    return sheets;
}

std::vector<std::string> LayoutLoader::getSpriteSheets(const std::vector<uint8_t>& bytes) {
    return getSpriteSheets(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Registers the sheets without building any nodes; fileName serves only the warnings.
void LayoutLoader::loadSpriteSheets(std::string_view bytes, const std::string& fileName) {
    for (const std::string& sheet : getSpriteSheets(bytes)) {
        if (!layout::registerSpriteSheet(sheet)) {
            Log::warning("LayoutLoader: %s: sprite sheet \"%s\" could not be loaded", fileName.c_str(), sheet.c_str());
        }
    }
}

}  // namespace engine
