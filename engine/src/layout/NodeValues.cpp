// The values of layout properties: whether a value fits its property's kind (what the validator reports and the
// loader refuses), the readers of checked values, and the picture helpers the properties share.
#include "layout/NodeTypes.h"

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "layout/LayoutBuild.h"
#include "layout/NodeHooks.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace engine::layout {

namespace {

bool isHexColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

std::string checkValue(const PropertySpec& propertySpec, const Json& v) {
    auto finite = [](const Json& n) { return n.is_number() && std::isfinite(n.get<double>()); };
    auto pair = [&](const Json& a) { return a.is_array() && a.size() == 2 && finite(a[0]) && finite(a[1]); };
    switch (propertySpec.kind) {
        case kValueKind::kNumber: return finite(v) ? "" : "must be a number";
        case kValueKind::kInteger:
            return v.is_number_integer() && std::llabs(v.get<long long>()) <= 0x7fffffff ? ""
                                                                                         : "must be a whole number";
        case kValueKind::kByte:
            return v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 255
                       ? ""
                       : "must be a whole number from 0 to 255";
        case kValueKind::kBool: return v.is_boolean() ? "" : "must be true or false";
        case kValueKind::kText: return v.is_string() ? "" : "must be a text";
        case kValueKind::kFile: return v.is_string() && !v.get<std::string>().empty() ? "" : "must be a file name";
        case kValueKind::kVec2: return pair(v) ? "" : "must be [x, y]";
        case kValueKind::kSize:
            return pair(v) && v[0].get<double>() >= 0 && v[1].get<double>() >= 0 ? "" : "must be [width, height]";
        case kValueKind::kScale: return finite(v) || pair(v) ? "" : "must be a number or [x, y]";
        case kValueKind::kColor:
            if (v.is_string()) return isHexColor(v.get<std::string>()) ? "" : "must be \"#RRGGBB\" or [r, g, b]";
            if (v.is_array() && v.size() == 3) {
                for (const Json& c : v) {
                    if (!c.is_number_integer() || c.get<long long>() < 0 || c.get<long long>() > 255) {
                        return "must be \"#RRGGBB\" or [r, g, b]";
                    }
                }
                return "";
            }
            return "must be \"#RRGGBB\" or [r, g, b]";
        case kValueKind::kChoice:
            if (v.is_string()) {
                for (const std::string& c : propertySpec.choices) {
                    if (v.get<std::string>() == c) return "";
                }
            }
            {
                std::string list;
                for (const std::string& c : propertySpec.choices) list += (list.empty() ? "\"" : ", \"") + c + "\"";
                return "must be one of " + list;
            }
        case kValueKind::kPlay: {
            const char* shape = "must be {\"animation\": name} or {\"start\": frame, \"end\": frame}, with \"loop\"";
            if (!v.is_object()) return shape;
            for (const auto& [key, value] : v.items()) {
                if (key == "animation"               ? !value.is_string()
                    : key == "start" || key == "end" ? !value.is_number_integer() || value.get<long long>() < 0
                    : key == "loop"                  ? !value.is_boolean()
                                                     : true) {
                    return shape;
                }
            }
            if (v.contains("animation") && (v.contains("start") || v.contains("end"))) return shape;
            return "";
        }
        case kValueKind::kRect:
            return v.is_array() && v.size() == 4 && finite(v[0]) && finite(v[1]) && finite(v[2]) && finite(v[3])
                       ? ""
                       : "must be [x, y, width, height]";
        case kValueKind::kChildren: return v.is_array() ? "" : "must be an array of nodes";
        case kValueKind::kTextList:
            if (!v.is_array()) return "must be an array of texts";
            for (const Json& item : v) {
                if (!item.is_string() || item.get<std::string>().empty()) return "must be an array of texts";
            }
            return "";
    }
    return "";
}

Color3B readColor(const Json& v) {
    if (v.is_string()) {
        const unsigned long rgb = std::strtoul(v.get<std::string>().c_str() + 1, nullptr, 16);
        return Color3B(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
    }
    return Color3B(v[0].get<uint8_t>(), v[1].get<uint8_t>(), v[2].get<uint8_t>());
}

Vec2 readVec2(const Json& v) { return Vec2(v[0].get<float>(), v[1].get<float>()); }

Rect readRect(const Json& v) {
    return Rect(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>());
}

bool applySpriteFrame(Node* node, const std::string& frameName) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        if (sprite->getResourceName() == frameName) return true;
        return sprite->setTexture(frameName);
    }
    if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
        if (image->getTextureName() == frameName) return true;
        return image->loadTexture(frameName);
    }
    return false;
}

bool registerSpriteSheet(const std::string& sheetFile) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    return cache->isSpriteFramesWithFileLoaded(sheetFile) || cache->addSpriteFramesWithFile(sheetFile);
}

}  // namespace engine::layout
