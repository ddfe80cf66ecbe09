// Parsing and checking of one layout document. The format is described in LAYOUT_FORMAT.md next to this file.
#include "layout/LayoutDocument.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace engine::layout {

namespace {

constexpr const char* kFormatName = "sprout-layout";

struct Checker {
    const std::string& fileName;
    std::vector<LayoutIssue>& issues;
    // Size of the issue list on entry. The caller may pass a list that already holds issues of
    // other files, so clean() compares with this instead of testing for empty: with 3 issues on
    // entry, the document is clean while there are still 3.
    std::size_t firstIssue;
    // Filled step by step even when faults turn up; parseChecked hands it out only if clean()
    // holds at the end.
    LayoutDocument document;

    void issue(const std::string& node, const std::string& message) {
        issues.push_back(LayoutIssue{fileName, node, message});
    }
    bool clean() const { return issues.size() == firstIssue; }

    static std::string label(const std::string& path) { return path.empty() ? "(root)" : path; }

    // ---- node tree ----
    void checkNode(const Json& node, const std::string& path) {
        // The three early returns leave the whole subtree unchecked: without a known type there is
        // no table to check properties or children against. Faults below such a node show up only
        // once its type is right.
        if (!node.is_object()) {
            issue(label(path), "a node must be an object");
            return;
        }
        auto typeField = node.find("type");
        if (typeField == node.end() || !typeField->is_string()) {
            issue(label(path), "the node has no \"type\"");
            return;
        }
        const std::string type = typeField->get<std::string>();
        const NodeTypeSpec* typeSpec = findNodeType(type);
        if (!typeSpec) {
            issue(label(path), "unknown node type \"" + type + "\"");
            return;
        }
        // Each key of the node passes through here, "type" included, so the properties table of a
        // node type has to list "type" as well, and "children" if the type takes them. A key
        // without an entry is a fault, which catches misspelt properties.
        for (const auto& [key, value] : node.items()) {
            auto property = typeSpec->properties.find(key);
            if (property == typeSpec->properties.end()) {
                if (key == "children" && !typeSpec->allowsChildren) {
                    issue(label(path), type + " nodes take no children");
                } else {
                    issue(label(path), "unknown property \"" + key + "\" for type " + type);
                }
                continue;
            }
            // checkValue returns an empty string for a good value and otherwise the end of a
            // sentence, which is why the message is put together as property, name, fault.
            const std::string fault = checkValue(property->second, value);
            if (!fault.empty()) issue(label(path), "property \"" + key + "\" " + fault);
        }
        // Presence only; a required property of the wrong kind was already reported by the loop
        // above.
        for (const std::string& required : typeSpec->required) {
            if (!node.contains(required)) issue(label(path), type + " needs the property \"" + required + "\"");
        }
        // Embedded files are only noted here, not opened. A "file" that is missing or not text
        // adds no reference, and playAnimation stays empty unless "play" names an animation.
        if (type == "Layout") {
            auto file = node.find("file");
            if (file != node.end() && file->is_string()) {
                EmbeddedReference reference{file->get<std::string>(), label(path), ""};
                auto play = node.find("play");
                if (play != node.end() && play->is_object() && play->contains("animation") &&
                    (*play)["animation"].is_string()) {
                    reference.playAnimation = (*play)["animation"].get<std::string>();
                }
                document.embedded.push_back(reference);
            }
        }
        // Particle files go to a list of their own, so that whoever follows the embedded
        // references does not take them for layouts.
        if (type == "Particle") {
            auto file = node.find("file");
            if (file != node.end() && file->is_string()) {
                document.particles.push_back(EmbeddedReference{file->get<std::string>(), label(path), ""});
            }
        }
        // The array test is repeated because a "children" value of the wrong kind was reported
        // above without leaving the method.
        auto children = node.find("children");
        if (typeSpec->allowsChildren && children != node.end() && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                const Json& child = (*children)[i];
                // A child without a usable name is labelled by its index, counted from 0: the
                // third child of "panel" becomes "panel/#2" if it has no name or an empty one.
                // buildNode labels nodes the same way, so messages from checking and building
                // agree.
                std::string name = std::string("#").append(std::to_string(i));
                if (child.is_object() && child.contains("name") && child["name"].is_string() &&
                    !child["name"].get<std::string>().empty()) {
                    name = child["name"].get<std::string>();
                }
                checkNode(child, joinPath(path, name));
            }
        }
    }

    // The node description a track path names, or nullptr.
    const Json* findNode(const std::vector<std::string>& path) const {
        // Walks down one name at a time, and an empty path gives the root itself. Among siblings
        // with the same name the first one wins. The "#2" style labels are not matched by index,
        // so a track reaches an unnamed node only if that node is the root. The result points into
        // document.root and is valid only while that tree stays unchanged.
        const Json* node = &document.root;
        for (const std::string& name : path) {
            const Json* next = nullptr;
            auto children = node->find("children");
            if (children == node->end() || !children->is_array()) return nullptr;
            for (const Json& child : *children) {
                if (child.is_object() && child.value("name", std::string()) == name) {
                    next = &child;
                    break;
                }
            }
            if (!next) return nullptr;
            node = next;
        }
        return node;
    }

    // ---- timeline ----
    void checkTimeline(const Json& timeline) {
        if (!timeline.is_object()) {
            issue("", "\"timeline\" must be an object");
            return;
        }
        // Filled through a non-const pointer and stored at the end as pointer to const, so it can
        // be shared without being changed.
        auto data = std::make_shared<TimelineData>();
        data->fileName = fileName;
        for (const auto& [key, value] : timeline.items()) {
            if (key != "frameRate" && key != "endFrame" && key != "animations" && key != "tracks") {
                issue("", "unknown timeline field \"" + key + "\"");
            }
        }
        // Fields are read by name in a fixed order, not in the order of the file, because
        // animations and tracks are checked against endFrame. A rejected rate or end frame leaves
        // the default in place and the remaining checks still run.
        if (timeline.contains("frameRate")) {
            const Json& rate = timeline["frameRate"];
            // Accepts rates above 0 up to and including 1000.
            if (!rate.is_number() || !(rate.get<double>() > 0) || rate.get<double>() > 1000) {
                issue("", "timeline \"frameRate\" must be a number above 0");
            } else {
                data->frameRate = rate.get<float>();
            }
        }
        if (timeline.contains("endFrame")) {
            const Json& end = timeline["endFrame"];
            // The upper limit also keeps the value within int for the conversion below.
            if (!end.is_number_integer() || end.get<long long>() < 0 || end.get<long long>() > 1000000) {
                issue("", "timeline \"endFrame\" must be a whole number from 0");
            } else {
                data->endFrame = end.get<int>();
            }
        }
        // Built after endFrame is read, so that messages show the limit in force: with endFrame 60
        // this is " (0-60)".
        const std::string range = " (0-" + std::to_string(data->endFrame) + ")";

        if (timeline.contains("animations")) {
            const Json& animations = timeline["animations"];
            std::set<std::string> names;
            if (!animations.is_array()) issue("", "timeline \"animations\" must be an array");
            // If the field is not an array, the loop runs over an empty one, so the fault is
            // reported once and nothing is read from the wrong kind of value.
            for (const Json& animation : animations.is_array() ? animations : Json::array()) {
                // With the three fields known to be present, a size of 3 means there are no
                // others, so unknown fields are rejected without a loop over the keys.
                if (!animation.is_object() || !animation.contains("name") || !animation["name"].is_string() ||
                    animation["name"].get<std::string>().empty() || !animation.contains("start") ||
                    !animation["start"].is_number_integer() || !animation.contains("end") ||
                    !animation["end"].is_number_integer() || animation.size() != 3) {
                    issue("", "an animation must be {\"name\": text, \"start\": frame, \"end\": frame}");
                    continue;
                }
                const std::string name = animation["name"].get<std::string>();
                const long long start = animation["start"].get<long long>();
                const long long end = animation["end"].get<long long>();
                if (!names.insert(name).second) issue("", "duplicate animation name \"" + name + "\"");
                // Both ends are inclusive and a single frame is allowed. With endFrame 60, 0-60
                // and 30-30 pass, while 40-20 and 50-61 are rejected. Since 0 <= start <= end <=
                // endFrame holds afterwards, the casts to int below lose nothing.
                if (start < 0 || end > data->endFrame || start > end) {
                    issue("", "animation \"" + name + "\" frames " + std::to_string(start) + "-" + std::to_string(end) +
                                  " lie outside the timeline" + range);
                    continue;
                }
                data->animations.push_back(
                    Timeline::AnimationInfo{name, static_cast<int>(start), static_cast<int>(end)});
            }
        }

        if (timeline.contains("tracks")) {
            const Json& tracks = timeline["tracks"];
            if (!tracks.is_array()) issue("", "timeline \"tracks\" must be an array");
            for (const Json& track : tracks.is_array() ? tracks : Json::array()) checkTrack(track, *data, range);
        }
        // Stored even if faults were found, since parseChecked rejects the document then.
        document.timeline = data;
    }

    void checkTrack(const Json& track, TimelineData& data, const std::string& range) {
        if (!track.is_object() || !track.contains("node") || !track["node"].is_string() ||
            !track.contains("property") || !track["property"].is_string() || !track.contains("keyframes") ||
            !track["keyframes"].is_array() || track.size() != 3) {
            issue("", "a track must be {\"node\": path, \"property\": name, \"keyframes\": [...]}");
            return;
        }
        Track parsed;
        parsed.pathText = track["node"].get<std::string>();
        const std::string where = label(parsed.pathText);
        std::size_t begin = 0;
        while (begin < parsed.pathText.size()) {
            std::size_t slash = parsed.pathText.find('/', begin);
            if (slash == std::string::npos) slash = parsed.pathText.size();
            if (slash > begin) parsed.path.push_back(parsed.pathText.substr(begin, slash - begin));
            begin = slash + 1;
        }
        const Json* node = findNode(parsed.path);
        if (!node) {
            issue(where, "a track names a node the layout does not have");
            return;
        }
        const std::string type = node->value("type", std::string());
        const std::string property = track["property"].get<std::string>();
        static const std::map<std::string, kTrackProperty> properties = {
            {"position", kTrackProperty::kPosition},
            {"scale", kTrackProperty::kScale},
            {"rotation", kTrackProperty::kRotation},
            {"opacity", kTrackProperty::kOpacity},
            {"color", kTrackProperty::kColor},
            {"visible", kTrackProperty::kVisible},
            {"spriteFrame", kTrackProperty::kSpriteFrame},
            {"innerAction", kTrackProperty::kInnerAction},
        };
        auto known = properties.find(property);
        if (known == properties.end()) {
            issue(where, "unknown track property \"" + property + "\"");
            return;
        }
        if (!trackPropertyAllowed(type, property)) {
            issue(where, "a " + type + " node cannot animate \"" + property + "\"");
            return;
        }
        parsed.property = known->second;

        int previousFrame = -1;
        for (const Json& key : track["keyframes"]) {
            if (!key.is_object() || !key.contains("frame") || !key["frame"].is_number_integer() ||
                !key.contains("value")) {
                issue(where, "a keyframe must be {\"frame\": n, \"value\": ..., \"ease\": name}");
                continue;
            }
            for (const auto& [field, unused] : key.items()) {
                if (field != "frame" && field != "value" && field != "ease") {
                    issue(where, "unknown keyframe field \"" + field + "\"");
                }
            }
            Keyframe parsedKey;
            const long long frame = key["frame"].get<long long>();
            if (frame < 0 || frame > data.endFrame) {
                issue(where,
                      property + " keyframe at frame " + std::to_string(frame) + " lies outside the timeline" + range);
                continue;
            }
            if (frame <= previousFrame) {
                issue(where,
                      property + " keyframes must be in rising frame order (frame " + std::to_string(frame) + ")");
                continue;
            }
            previousFrame = static_cast<int>(frame);
            parsedKey.frame = static_cast<int>(frame);
            if (key.contains("ease")) {
                if (!key["ease"].is_string() || !easeFromName(key["ease"].get<std::string>(), &parsedKey.ease)) {
                    issue(where, "unknown ease " + key["ease"].dump());
                    continue;
                }
            }
            const std::string fault = readKeyValue(parsed.property, key["value"], parsedKey);
            if (!fault.empty()) {
                issue(where, property + " keyframe at frame " + std::to_string(frame) + ": value " + fault);
                continue;
            }
            parsed.keyframes.push_back(std::move(parsedKey));
        }
        finishTrack(parsed);
        data.tracks.push_back(std::move(parsed));
    }

    // Checks the value against the kind the property needs and only then reads it, so the typed
    // reads below cannot meet a wrong kind. Returns an empty string on success. Numbers go into
    // key.values from index 0, pictures into key.text and embedded animations into key.inner.
    static std::string readKeyValue(kTrackProperty property, const Json& value, Keyframe& key) {
        // Wraps the kind in a bare PropertySpec so that keyframe values pass through the same
        // checkValue as node properties.
        auto check = [&](kValueKind kind) { return checkValue(PropertySpec{kind, {}, nullptr}, value); };
        std::string fault;
        switch (property) {
            case kTrackProperty::kPosition:
                if ((fault = check(kValueKind::kVec2)).empty()) {
                    const Vec2 v = readVec2(value);
                    key.values[0] = v.x;
                    key.values[1] = v.y;
                }
                break;
            case kTrackProperty::kScale:
                if ((fault = check(kValueKind::kScale)).empty()) {
                    // A single number scales both axes: 1.5 becomes 1.5 and 1.5, while [2, 0.5] is
                    // taken as x and y.
                    if (value.is_number()) {
                        key.values[0] = key.values[1] = value.get<float>();
                    } else {
                        key.values[0] = value[0].get<float>();
                        key.values[1] = value[1].get<float>();
                    }
                }
                break;
            case kTrackProperty::kRotation:
                if ((fault = check(kValueKind::kNumber)).empty()) key.values[0] = value.get<float>();
                break;
            case kTrackProperty::kOpacity:
                if ((fault = check(kValueKind::kByte)).empty()) key.values[0] = value.get<float>();
                break;
            case kTrackProperty::kColor:
                if ((fault = check(kValueKind::kColor)).empty()) {
                    const Color3B c = readColor(value);
                    key.values[0] = c.r;
                    key.values[1] = c.g;
                    key.values[2] = c.b;
                }
                break;
            case kTrackProperty::kVisible:
                // Stored as a number because values holds numbers only: true becomes 1 and false
                // 0.
                if ((fault = check(kValueKind::kBool)).empty()) key.values[0] = value.get<bool>() ? 1.0f : 0.0f;
                break;
            case kTrackProperty::kSpriteFrame:
                if ((fault = check(kValueKind::kFile)).empty()) key.text = value.get<std::string>();
                break;
            case kTrackProperty::kInnerAction:
                if ((fault = check(kValueKind::kPlay)).empty()) {
                    // Fields left out get defaults: start 0, end -1, looping on and an empty
                    // animation name. parseChecked later relies on the empty name to tell that no
                    // named animation is asked for.
                    key.ease = kEase::kConstant;
                    key.inner.animation = value.value("animation", std::string());
                    key.inner.startFrame = value.value("start", 0);
                    key.inner.endFrame = value.value("end", -1);
                    key.inner.loop = value.value("loop", true);
                }
                break;
        }
        // Visibility, pictures and embedded animations change at their keyframe, never in between.
        if (property == kTrackProperty::kVisible || property == kTrackProperty::kSpriteFrame) {
            key.ease = kEase::kConstant;
        }
        return fault;
    }
};

}  // namespace

std::string joinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

static std::string_view stripBom(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        bytes.remove_prefix(3);
    }
    return bytes;
}

namespace {

std::optional<LayoutDocument> parseChecked(std::string_view bytes, const std::string& fileName,
                                           std::vector<LayoutIssue>& issues);

}  // namespace

std::optional<LayoutDocument> parseLayoutDocument(std::string_view bytes, const std::string& fileName,
                                                  std::vector<LayoutIssue>& issues) {
    // The checks look at every value's type before reading it; a shape they do not foresee still must not take the
    // game down with it, so what the JSON library throws rejects the document like any other fault.
    try {
        // Issues recorded before an exception stay in the list, and the one added below follows
        // them.
        return parseChecked(bytes, fileName, issues);
    } catch (const Json::exception& e) {
        issues.push_back(LayoutIssue{fileName, "", std::string("malformed layout: ") + e.what()});
        return std::nullopt;
    }
}

namespace {

std::optional<LayoutDocument> parseChecked(std::string_view bytes, const std::string& fileName,
                                           std::vector<LayoutIssue>& issues) {
    Checker checker{fileName, issues, issues.size(), {}};
    if (bytes.empty()) {
        checker.issue("", "the file is empty");
        return std::nullopt;
    }
    // Exceptions are switched off for parsing, so broken syntax gives a discarded value, which the
    // next test turns into an issue. A file holding nothing but a byte order mark ends up there as
    // well.
    Json json = Json::parse(stripBom(bytes), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        checker.issue("", "not a JSON object");
        return std::nullopt;
    }
    for (const auto& [key, value] : json.items()) {
        if (key != "format" && key != "version" && key != "spriteSheets" && key != "root" && key != "timeline") {
            checker.issue("", "unknown field \"" + key + "\"");
        }
    }
    const auto format = json.find("format");
    if (format == json.end() || !format->is_string() || format->get<std::string>() != kFormatName) {
        checker.issue("", std::string("\"format\" must be \"") + kFormatName + "\"");
    }
    if (!json.contains("version") || json["version"] != 1) checker.issue("", "\"version\" must be 1");
    if (json.contains("spriteSheets")) {
        const Json& sheets = json["spriteSheets"];
        if (!checkValue(PropertySpec{kValueKind::kTextList, {}, nullptr}, sheets).empty()) {
            checker.issue("", "\"spriteSheets\" must be an array of file names");
        } else {
            for (const Json& sheet : sheets) checker.document.spriteSheets.push_back(sheet.get<std::string>());
        }
    }
    if (!json.contains("root")) {
        checker.issue("", "the layout has no \"root\" node");
        return std::nullopt;
    }
    // Moved before checking, because findNode searches document.root and the pointers it returns
    // must refer to the tree that is kept.
    checker.document.root = std::move(json["root"]);
    checker.checkNode(checker.document.root, "");
    if (json.contains("timeline")) checker.checkTimeline(json["timeline"]);
    // An innerAction keyframe can ask for a named animation of the embedded file. Each such key
    // adds a reference with that name, so one file can be listed several times: once for its
    // Layout node and once per key. This needs the finished tracks and therefore comes after
    // checkTimeline.
    if (checker.document.timeline) {
        for (const Track& track : checker.document.timeline->tracks) {
            if (track.property != kTrackProperty::kInnerAction) continue;
            const Json* node = checker.findNode(track.path);
            if (!node) continue;
            for (const Keyframe& key : track.keyframes) {
                if (!key.inner.animation.empty()) {
                    checker.document.embedded.push_back(EmbeddedReference{
                        node->value("file", std::string()), Checker::label(track.pathText), key.inner.animation});
                }
            }
        }
    }
    if (!checker.clean()) return std::nullopt;
    // The move is written out because document is a member, not a local variable, and would
    // otherwise be copied with its whole tree.
    return std::move(checker.document);
}

}  // namespace

}  // namespace engine::layout
