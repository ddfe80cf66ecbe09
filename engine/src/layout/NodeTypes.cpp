// The node type table: for each type a layout may use, how its node is made and the properties it takes. Adding a
// node kind to layouts means adding one entry here (with its properties); the loader, the validator and
// LAYOUT_FORMAT.md follow this list. Checking and reading the properties' values is in NodeValues.cpp.
#include "layout/NodeTypes.h"

#include "engine/ClippingRectangleNode.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "layout/LayoutBuild.h"
#include "layout/NodeHooks.h"

#include <cmath>
#include <cstdlib>

namespace engine::layout {

namespace {

using Apply = std::function<void(Node*, const Json&)>;

// Builds the table that maps a node kind's name to how its node is created, which properties it
// takes and what a timeline may change on it beyond the common set. A property pairs a value kind
// with a setter: checkValue tests a JSON value against the kind, and readColor, readVec2 and
// readRect convert it without testing, so the check has to come first. Setters cast the node
// without a check and therefore rely on getting a node made by their own entry's create function.
// The table is built once, at the first lookup, and stays constant. The two functions at the end
// work on live nodes and the sprite-frame cache instead.
PropertySpec prop(kValueKind kind, Apply apply, int phase = 0) {
    PropertySpec propertySpec;
    propertySpec.kind = kind;
    propertySpec.phase = phase;
    // An empty function is left out, not wrapped: the wrapper itself would count as callable and
    // then throw when it called the empty one inside. An unset apply thus stays the mark of a
    // property that is checked but has no setter.
    if (apply) {
        // The wrapper drops the build context, which lets the setters in this table take just the
        // node and the value. The function is moved into the closure because the spec outlives
        // this call.
        propertySpec.apply = [apply = std::move(apply)](Node* node, const Json& value, BuildContext&) {
            apply(node, value);
        };
    }
    return propertySpec;
}

PropertySpec choice(std::vector<std::string> choices, Apply apply) {
    // The kind has to be kChoice, since that is the case in which checkValue reads the choices
    // list. There is no phase parameter, so a choice keeps the default phase 0.
    PropertySpec propertySpec = prop(kValueKind::kChoice, std::move(apply));
    propertySpec.choices = std::move(choices);
    return propertySpec;
}

// Read by the builder itself.
PropertySpec builderOnly(kValueKind kind) { return prop(kind, nullptr); }

void addCommonProperties(NodeTypeSpec& typeSpec) {
    // These entries are assigned by key after the type's own ones, so a type that defines a
    // property with one of these names loses its version. The setters here use phase 1, whereas
    // prop gives phase 0 unless told otherwise; that separates position, size and the like from
    // content such as pictures and text.
    auto& p = typeSpec.properties;
    p["type"] = builderOnly(kValueKind::kText);
    p["name"] = prop(
        kValueKind::kText, [](Node* n, const Json& v) { n->setName(v.get<std::string>()); }, 1);
    p["tag"] = prop(
        kValueKind::kInteger, [](Node* n, const Json& v) { n->setTag(v.get<int>()); }, 1);
    p["position"] = prop(
        kValueKind::kVec2, [](Node* n, const Json& v) { n->setPosition(readVec2(v)); }, 1);
    p["anchor"] = prop(
        kValueKind::kVec2, [](Node* n, const Json& v) { n->setAnchorPoint(readVec2(v)); }, 1);
    p["size"] = prop(
        kValueKind::kSize,
        [](Node* n, const Json& v) {
            // Width and height arrive as the x and y of a pair. checkValue has refused negative
            // numbers for kSize, a test that kVec2 does not make.
            const Vec2 s = readVec2(v);
            n->setContentSize(Size(s.x, s.y));
        },
        1);
    p["scale"] = prop(
        kValueKind::kScale,
        [](Node* n, const Json& v) {
            // One number scales both axes, a pair scales them separately: 2 gives 2 by 2, and [2,
            // 0.5] doubles the width and halves the height. The kind admits no third form, so a
            // value that is not a number can be indexed as a pair.
            if (v.is_number()) {
                n->setScale(v.get<float>());
            } else {
                n->setScaleX(v[0].get<float>());
                n->setScaleY(v[1].get<float>());
            }
        },
        1);
    p["rotation"] = prop(
        kValueKind::kNumber, [](Node* n, const Json& v) { n->setRotation(v.get<float>()); }, 1);
    p["z"] = prop(
        kValueKind::kInteger, [](Node* n, const Json& v) { n->setLocalZOrder(v.get<int>()); }, 1);
    p["visible"] = prop(
        kValueKind::kBool, [](Node* n, const Json& v) { n->setVisible(v.get<bool>()); }, 1);
    p["opacity"] = prop(
        kValueKind::kByte, [](Node* n, const Json& v) { n->setOpacity(v.get<uint8_t>()); }, 1);
    p["color"] = prop(
        kValueKind::kColor, [](Node* n, const Json& v) { n->setColor(readColor(v)); }, 1);
    // For a type without children the key is not in the table at all, so it is not one of that
    // type's known properties.
    if (typeSpec.allowsChildren) p["children"] = builderOnly(kValueKind::kChildren);
}

// Assembles one table entry. Apart from the name and the create function the arguments may be left
// out: such a type has no properties beyond the common ones, requires none, accepts children and
// adds nothing to what a timeline may change. How children are attached is not set here; ListView
// fills that in on the finished spec.
NodeTypeSpec makeType(std::string name, std::function<Node*(const Json&, BuildContext&)> create,
                      std::map<std::string, PropertySpec> own = {}, std::vector<std::string> required = {},
                      bool allowsChildren = true, std::vector<std::string> trackProperties = {}) {
    NodeTypeSpec typeSpec;
    typeSpec.name = std::move(name);
    typeSpec.create = std::move(create);
    typeSpec.properties = std::move(own);
    typeSpec.required = std::move(required);
    typeSpec.allowsChildren = allowsChildren;
    typeSpec.extraTrackProperties = std::move(trackProperties);
    // This has to follow the assignments above: it reads allowsChildren to decide on the children
    // entry, and it adds to properties, which a later assignment would overwrite.
    addCommonProperties(typeSpec);
    return typeSpec;
}

// The three widget states and touch swallowing, for every widget type. Applied after the geometry.
std::map<std::string, PropertySpec> withWidget(std::map<std::string, PropertySpec> own) {
    // The casts go to the shared widget base, so this map may only be given to types whose create
    // function returns a ui::Widget. The entries are added to a copy of the caller's map and
    // replace any of the same name.
    own["enabled"] = prop(
        kValueKind::kBool, [](Node* n, const Json& v) { static_cast<ui::Widget*>(n)->setEnabled(v.get<bool>()); }, 1);
    own["bright"] = prop(
        kValueKind::kBool, [](Node* n, const Json& v) { static_cast<ui::Widget*>(n)->setBright(v.get<bool>()); }, 1);
    own["touchEnabled"] = prop(
        kValueKind::kBool, [](Node* n, const Json& v) { static_cast<ui::Widget*>(n)->setTouchEnabled(v.get<bool>()); },
        1);
    own["swallowTouches"] = prop(
        kValueKind::kBool,
        [](Node* n, const Json& v) { static_cast<ui::Widget*>(n)->setSwallowTouches(v.get<bool>()); }, 1);
    return own;
}

Color4B opaque(const Color3B& c) { return Color4B(c, 255); }

std::map<std::string, PropertySpec> textProperties() {
    // The setters below capture this helper by value. A capture by reference would dangle, because
    // they are stored in the table and run long after this function has returned.
    auto label = [](Node* n) { return static_cast<Label*>(n); };
    std::map<std::string, PropertySpec> p;
    // Font first, so the text is laid out once with its own font.
    p["font"] = prop(kValueKind::kText, [=](Node* n, const Json& v) { label(n)->setFontFile(v.get<std::string>()); });
    p["fontSize"] = prop(kValueKind::kNumber, [=](Node* n, const Json& v) { label(n)->setFontSize(v.get<float>()); });
    p["text"] = prop(kValueKind::kText, [=](Node* n, const Json& v) { label(n)->setString(v.get<std::string>()); });
    // Layout colours carry no alpha, so text, outline and shadow colours are made fully opaque
    // here. Transparency of the whole node comes from the common opacity property.
    p["textColor"] = prop(kValueKind::kColor,
                          [=](Node* n, const Json& v) { label(n)->setTextColor(opaque(readColor(v))); });
    p["dimensions"] = prop(kValueKind::kSize, [=](Node* n, const Json& v) {
        label(n)->setDimensions(v[0].get<float>(), v[1].get<float>());
    });
    p["hAlign"] = choice({"left", "center", "right"}, [=](Node* n, const Json& v) {
        // The last branch takes whatever is neither left nor center, which is right only because
        // the choice list has been checked before. A choice added to the list without a branch
        // here would quietly align to the right; vAlign below works the same way, with bottom as
        // its last branch.
        label(n)->setHorizontalAlignment(v == "left"     ? TextHAlignment::Left
                                         : v == "center" ? TextHAlignment::Center
                                                         : TextHAlignment::Right);
    });
    p["vAlign"] = choice({"top", "center", "bottom"}, [=](Node* n, const Json& v) {
        label(n)->setVerticalAlignment(v == "top"      ? TextVAlignment::Top
                                       : v == "center" ? TextVAlignment::Center
                                                       : TextVAlignment::Bottom);
    });
    p["lineHeight"] = prop(kValueKind::kNumber,
                           [=](Node* n, const Json& v) { label(n)->setLineHeight(v.get<float>()); });
    p["kerning"] = prop(kValueKind::kNumber,
                        [=](Node* n, const Json& v) { label(n)->setAdditionalKerning(v.get<float>()); });
    p["outlineColor"] = prop(kValueKind::kColor, [=](Node* n, const Json& v) {
        Label* l = label(n);
        // Colour and width share one call, so each setter passes the other's current value back
        // in. The minimum of 1 makes a colour given alone visible: with a size of 0 the outline
        // becomes 1 wide, while an existing size of 3 is kept.
        l->enableOutline(opaque(readColor(v)), std::max(1, l->getOutlineSize()));
    });
    // The width has phase 1 and the colour phase 0. With the colour applied first, a colour and a
    // width of 0 end at width 0; the other way round, the minimum in the colour setter would raise
    // that to 1.
    p["outlineWidth"] = prop(
        kValueKind::kInteger,
        [=](Node* n, const Json& v) {
            Label* l = label(n);
            l->enableOutline(l->getOutlineColor(), v.get<int>());
        },
        1);
    p["shadowColor"] = prop(kValueKind::kColor, [=](Node* n, const Json& v) {
        Label* l = label(n);
        // The label's present offset is handed back unchanged, so that the colour can be set
        // alone. The offset setter below does the same with the colour, and its phase 1 sets it
        // apart from this one.
        l->enableShadow(opaque(readColor(v)), l->getShadowOffset());
    });
    p["shadowOffset"] = prop(
        kValueKind::kVec2,
        [=](Node* n, const Json& v) {
            Label* l = label(n);
            l->enableShadow(l->getShadowColor(), Size(v[0].get<float>(), v[1].get<float>()));
        },
        1);
    return p;
}

// Panels and list views: clipping and a background of a colour, a gradient or a picture.
std::map<std::string, PropertySpec> panelProperties() {
    // Panel and ListView share these setters, so the cast relies on both being a ui::Layout. As in
    // textProperties, the helper is captured by value because the setters outlive this function.
    auto panel = [](Node* n) { return static_cast<ui::Layout*>(n); };
    std::map<std::string, PropertySpec> p;
    p["clipping"] = prop(kValueKind::kBool,
                         [=](Node* n, const Json& v) { panel(n)->setClippingEnabled(v.get<bool>()); });
    p["backgroundColor"] = prop(kValueKind::kColor, [=](Node* n, const Json& v) {
        // The type is switched together with the colour, so naming a colour is enough to get a
        // solid background. backgroundOpacity changes the opacity alone and leaves the type as it
        // is.
        panel(n)->setBackGroundColorType(ui::Layout::kBackGroundColorType::kSolid);
        panel(n)->setBackGroundColor(readColor(v));
    });
    p["backgroundOpacity"] = prop(
        kValueKind::kByte, [=](Node* n, const Json& v) { panel(n)->setBackGroundColorOpacity(v.get<uint8_t>()); });
    p["backgroundImage"] = prop(kValueKind::kFile,
                                [=](Node* n, const Json& v) { panel(n)->setBackGroundImage(v.get<std::string>()); });
    p["backgroundScale9"] = prop(
        kValueKind::kBool, [=](Node* n, const Json& v) { panel(n)->setBackGroundImageScale9Enabled(v.get<bool>()); });
    p["backgroundCapInsets"] = prop(
        kValueKind::kRect, [=](Node* n, const Json& v) { panel(n)->setBackGroundImageCapInsets(readRect(v)); });
    return p;
}

// Makes one entry per node kind. The create function gets the node's whole JSON object, so values
// needed at construction are read there, and their properties are listed with builderOnly to be
// known and checked without being applied a second time. Everything else goes through a setter on
// the finished node.
std::map<std::string, NodeTypeSpec> buildTable() {
    std::map<std::string, NodeTypeSpec> table;
    // The key is copied from the name before the spec is moved, since a map element initialises
    // its key first. A second entry with an existing name would be ignored, because emplace does
    // not replace.
    auto add = [&](NodeTypeSpec typeSpec) { table.emplace(typeSpec.name, std::move(typeSpec)); };

    add(makeType("Node", [](const Json&, BuildContext&) -> Node* { return Node::create(); }));

    // An embedded layout: another file's tree (and timeline) in place of this node.
    add(makeType("Layout",
                 [](const Json& d, BuildContext& context) -> Node* {
                     // Indexing a const JSON object needs the key to be present, which is why file
                     // is listed as required for this type. The same pairing holds for the
                     // particle's file and for the three required values of AtlasText; other
                     // optional values are read with a default or after a test.
                     return buildEmbedded(d["file"].get<std::string>(), context);
                 },
                 {
                     {"file", builderOnly(kValueKind::kFile)},
                     {"play", prop(kValueKind::kPlay,
                                   [](Node* n, const Json& v) {
                                       Timeline* timeline = Timeline::getEmbedded(n);
                                       // The embedded file may have no timeline, in which case
                                       // there is nothing to play and the node stays as built.
                                       if (!timeline) return;
                                       const bool loop = v.value("loop", true);
                                       // A named animation and a frame range exclude each other,
                                       // as checkValue enforces, so testing for the name is
                                       // enough. Without a name the missing ends are filled in:
                                       // {"start": 10} plays from frame 10 to the timeline's
                                       // duration, and an empty object plays from 0. Both forms
                                       // loop unless loop is false.
                                       if (v.contains("animation")) {
                                           timeline->play(v["animation"].get<std::string>(), loop);
                                       } else {
                                           timeline->gotoFrameAndPlay(v.value("start", 0),
                                                                      v.value("end", timeline->getDuration()), loop);
                                       }
                                   })},
                 },
                 {"file"}, false, {"innerAction"}));

    add(makeType(
        "Particle",
        [](const Json& d, BuildContext&) -> Node* { return ParticleSystem::create(d["file"].get<std::string>()); },
        {
            {"file", builderOnly(kValueKind::kFile)},
            {"active", prop(kValueKind::kBool,
                            [](Node* n, const Json& v) {
                                // Only false has an effect: it stops the system that create
                                // returned. True leaves that system as it is and does not start
                                // it.
                                if (!v.get<bool>()) static_cast<ParticleSystem*>(n)->stopSystem();
                            })},
            {"autoRemove", prop(kValueKind::kBool,
                                [](Node* n, const Json& v) {
                                    static_cast<ParticleSystem*>(n)->setAutoRemoveOnFinish(v.get<bool>());
                                })},
        },
        {"file"}, false));

    // ---- pictures and text ----
    add(makeType(
        "Sprite", [](const Json&, BuildContext&) -> Node* { return Sprite::create(); },
        {
            {"texture",
             prop(kValueKind::kFile,
                  [](Node* n, const Json& v) { static_cast<Sprite*>(n)->setTexture(v.get<std::string>()); })},
            {"flipX", prop(kValueKind::kBool,
                           [](Node* n, const Json& v) { static_cast<Sprite*>(n)->setFlippedX(v.get<bool>()); })},
            {"flipY", prop(kValueKind::kBool,
                           [](Node* n, const Json& v) { static_cast<Sprite*>(n)->setFlippedY(v.get<bool>()); })},
        },
        {}, true, {"spriteFrame"}));

    // Text is created empty and gets its content through the setters, in contrast to AtlasText
    // below, whose picture and cell size are arguments of its create function.
    add(makeType(
        "Text", [](const Json&, BuildContext&) -> Node* { return Label::create(); }, textProperties()));

    // A counter drawn from a character-map picture: cells of itemWidth x itemHeight, the first cell showing
    // startChar and the following cells the characters after it.
    add(makeType(
        "AtlasText",
        [](const Json& d, BuildContext&) -> Node* {
            // A missing startChar means the digit 0, and so does one that is present but empty,
            // which the kText check lets through. Only the first byte is used, and the cast
            // through unsigned char keeps a byte above 127 from turning into a huge character code
            // by sign extension.
            const std::string start = d.value("startChar", std::string("0"));
            const char32_t startChar = start.empty() ? U'0'
                                                     : static_cast<char32_t>(static_cast<unsigned char>(start[0]));
            // The text is given here and also has a setter, so the same string is set once more
            // when the properties are applied. The kInteger check bounds the cell sizes to the
            // range of int but does not ask for positive ones.
            return LabelAtlas::create(d.value("text", std::string()), d["charMap"].get<std::string>(),
                                      d["itemWidth"].get<int>(), d["itemHeight"].get<int>(), startChar);
        },
        {
            {"charMap", builderOnly(kValueKind::kFile)},
            {"itemWidth", builderOnly(kValueKind::kInteger)},
            {"itemHeight", builderOnly(kValueKind::kInteger)},
            {"startChar", builderOnly(kValueKind::kText)},
            {"text",
             prop(kValueKind::kText,
                  [](Node* n, const Json& v) { static_cast<LabelAtlas*>(n)->setString(v.get<std::string>()); })},
        },
        {"charMap", "itemWidth", "itemHeight"}, false));

    // ---- widgets ----
    add(makeType(
        "Button", [](const Json&, BuildContext&) -> Node* { return ui::Button::create(); },
        withWidget({
            {"normal", prop(kValueKind::kFile,
                            [](Node* n, const Json& v) {
                                static_cast<ui::Button*>(n)->loadTextureNormal(v.get<std::string>());
                            })},
            {"pressed", prop(kValueKind::kFile,
                             [](Node* n, const Json& v) {
                                 static_cast<ui::Button*>(n)->loadTexturePressed(v.get<std::string>());
                             })},
            {"disabled", prop(kValueKind::kFile,
                              [](Node* n, const Json& v) {
                                  static_cast<ui::Button*>(n)->loadTextureDisabled(v.get<std::string>());
                              })},
            {"scale9",
             prop(kValueKind::kBool,
                  [](Node* n, const Json& v) { static_cast<ui::Button*>(n)->setScale9Enabled(v.get<bool>()); })},
            {"capInsets", prop(kValueKind::kRect,
                               [](Node* n, const Json& v) { static_cast<ui::Button*>(n)->setCapInsets(readRect(v)); })},
            {"sizeFromPicture", prop(kValueKind::kBool,
                                     [](Node* n, const Json& v) {
                                         // True lets the picture decide the size. The setter has
                                         // phase 0 and the common size property phase 1, so the
                                         // two are kept apart when a layout gives both; ImageView
                                         // pairs them in the same way.
                                         static_cast<ui::Button*>(n)->ignoreContentAdaptWithSize(v.get<bool>());
                                     })},
            {"pressedAction",
             prop(kValueKind::kBool,
                  [](Node* n, const Json& v) { static_cast<ui::Button*>(n)->setPressedActionEnabled(v.get<bool>()); })},
            {"zoomScale",
             prop(kValueKind::kNumber,
                  [](Node* n, const Json& v) { static_cast<ui::Button*>(n)->setZoomScale(v.get<float>()); })},
            {"title",
             prop(kValueKind::kText,
                  [](Node* n, const Json& v) { static_cast<ui::Button*>(n)->setTitleText(v.get<std::string>()); })},
            {"titleColor",
             prop(kValueKind::kColor,
                  [](Node* n, const Json& v) { static_cast<ui::Button*>(n)->setTitleColor(readColor(v)); })},
            {"titleFontSize",
             prop(kValueKind::kNumber,
                  [](Node* n, const Json& v) { static_cast<ui::Button*>(n)->setTitleFontSize(v.get<float>()); })},
            {"titleFont",
             prop(kValueKind::kText,
                  [](Node* n, const Json& v) { static_cast<ui::Button*>(n)->setTitleFontName(v.get<std::string>()); })},
        })));

    add(makeType(
        "CheckBox",
        [](const Json& d, BuildContext&) -> Node* {
            auto* box = ui::CheckBox::create();
            auto text = [&](const char* key) { return d.value(key, std::string()); };
            // The five pictures go to the widget in a single call, so they are read here and not
            // by separate setters. The call is made only when background or cross is given, and
            // pictures left out are passed as empty names. A box with neither keeps what create
            // gave it.
            if (box && (d.contains("background") || d.contains("cross"))) {
                box->loadTextures(text("background"), text("backgroundSelected"), text("cross"),
                                  text("backgroundDisabled"), text("crossDisabled"));
            }
            return box;
        },
        withWidget({
            {"background", builderOnly(kValueKind::kFile)},
            {"backgroundSelected", builderOnly(kValueKind::kFile)},
            {"cross", builderOnly(kValueKind::kFile)},
            {"backgroundDisabled", builderOnly(kValueKind::kFile)},
            {"crossDisabled", builderOnly(kValueKind::kFile)},
            {"selected",
             prop(kValueKind::kBool,
                  [](Node* n, const Json& v) { static_cast<ui::CheckBox*>(n)->setSelected(v.get<bool>()); })},
        })));

    // The ball's three pictures are loaded together during creation, while the bar pictures have
    // setters of their own. maxPercent has phase 0 and percent phase 1, which separates the
    // maximum from the value measured against it: with a maximum of 200, a percent of 150 should
    // meet the new maximum and not the widget's initial one.
    add(makeType(
        "Slider",
        [](const Json& d, BuildContext&) -> Node* {
            auto* slider = ui::Slider::create();
            // The pressed and disabled pictures count only alongside ball; given without it, they
            // are not loaded. With it, a missing one is passed as an empty name.
            if (slider && d.contains("ball")) {
                slider->loadSlidBallTextures(d["ball"].get<std::string>(), d.value("ballPressed", std::string()),
                                             d.value("ballDisabled", std::string()));
            }
            return slider;
        },
        withWidget({
            {"bar",
             prop(kValueKind::kFile,
                  [](Node* n, const Json& v) { static_cast<ui::Slider*>(n)->loadBarTexture(v.get<std::string>()); })},
            {"progressBar", prop(kValueKind::kFile,
                                 [](Node* n, const Json& v) {
                                     static_cast<ui::Slider*>(n)->loadProgressBarTexture(v.get<std::string>());
                                 })},
            {"ball", builderOnly(kValueKind::kFile)},
            {"ballPressed", builderOnly(kValueKind::kFile)},
            {"ballDisabled", builderOnly(kValueKind::kFile)},
            {"maxPercent",
             prop(kValueKind::kInteger,
                  [](Node* n, const Json& v) { static_cast<ui::Slider*>(n)->setMaxPercent(v.get<int>()); })},
            {"percent", prop(
                            kValueKind::kInteger,
                            [](Node* n, const Json& v) { static_cast<ui::Slider*>(n)->setPercent(v.get<int>()); }, 1)},
        })));

    // Unlike the slider, the bar has no maximum to set, and its percent is a kNumber read as
    // float, so fractions such as 33.5 are accepted here where the slider takes whole numbers
    // only.
    add(makeType(
        "LoadingBar", [](const Json&, BuildContext&) -> Node* { return ui::LoadingBar::create(); },
        withWidget({
            {"texture",
             prop(kValueKind::kFile,
                  [](Node* n, const Json& v) { static_cast<ui::LoadingBar*>(n)->loadTexture(v.get<std::string>()); })},
            {"percent",
             prop(kValueKind::kNumber,
                  [](Node* n, const Json& v) { static_cast<ui::LoadingBar*>(n)->setPercent(v.get<float>()); })},
            {"direction", choice({"left", "right"},
                                 [](Node* n, const Json& v) {
                                     static_cast<ui::LoadingBar*>(n)->setDirection(
                                         v == "left" ? ui::LoadingBar::kDirection::kLeft
                                                     : ui::LoadingBar::kDirection::kRight);
                                 })},
        })));

    // The final argument lets a timeline change spriteFrame on this type, as on Sprite. Those are
    // the two classes that applySpriteFrame knows, so allowing it on a further type also needs a
    // branch there.
    add(makeType(
        "ImageView", [](const Json&, BuildContext&) -> Node* { return ui::ImageView::create(); },
        withWidget({
            {"texture",
             prop(kValueKind::kFile,
                  [](Node* n, const Json& v) { static_cast<ui::ImageView*>(n)->loadTexture(v.get<std::string>()); })},
            {"scale9",
             prop(kValueKind::kBool,
                  [](Node* n, const Json& v) { static_cast<ui::ImageView*>(n)->setScale9Enabled(v.get<bool>()); })},
            {"capInsets",
             prop(kValueKind::kRect,
                  [](Node* n, const Json& v) { static_cast<ui::ImageView*>(n)->setCapInsets(readRect(v)); })},
            {"sizeFromPicture", prop(kValueKind::kBool,
                                     [](Node* n, const Json& v) {
                                         static_cast<ui::ImageView*>(n)->ignoreContentAdaptWithSize(v.get<bool>());
                                     })},
        }),
        {}, true, {"spriteFrame"}));

    // ---- containers ----
    add(makeType(
        "Panel", [](const Json&, BuildContext&) -> Node* { return ui::Layout::create(); },
        withWidget(panelProperties())));

    // The spec is held in a variable, not added at once, because its way of attaching children is
    // changed below. The property map comes from a lambda called on the spot, which extends the
    // panel's properties with those of the list before withWidget adds the widget ones.
    NodeTypeSpec list = makeType(
        "ListView", [](const Json&, BuildContext&) -> Node* { return ui::ListView::create(); }, withWidget([] {
            auto p = panelProperties();
            auto list = [](Node* n) { return static_cast<ui::ListView*>(n); };
            p["itemsMargin"] = prop(kValueKind::kNumber,
                                    [=](Node* n, const Json& v) { list(n)->setItemsMargin(v.get<float>()); });
            p["bounce"] = prop(kValueKind::kBool,
                               [=](Node* n, const Json& v) { list(n)->setBounceEnabled(v.get<bool>()); });
            p["inertia"] = prop(kValueKind::kBool,
                                [=](Node* n, const Json& v) { list(n)->setInertiaScrollEnabled(v.get<bool>()); });
            p["gravity"] = choice({"left", "right", "center"}, [=](Node* n, const Json& v) {
                list(n)->setGravity(v == "left"    ? ui::ListView::kGravity::kLeft
                                    : v == "right" ? ui::ListView::kGravity::kRight
                                                   : ui::ListView::kGravity::kCenterHorizontal);
            });
            return p;
        }()));
    // Children have to enter as list items, through the list's own call, to be arranged by it with
    // margin and gravity.
    list.addChild = [](Node* parent, Node* child) { static_cast<ui::ListView*>(parent)->pushBackCustomItem(child); };
    add(std::move(list));

    // A single-line text field; its size is the field's box.
    add(makeType(
        "EditBox",
        [](const Json& d, BuildContext&) -> Node* {
            // The field needs its box at creation, so the size is read here, with 200 by 50 when
            // the layout gives none. The common size property still applies afterwards and sets
            // the same size again.
            Size size(200.0f, 50.0f);
            if (d.contains("size")) size = Size(d["size"][0].get<float>(), d["size"][1].get<float>());
            return ui::EditBox::create(size, d.value("background", std::string()));
        },
        withWidget({
            {"background", builderOnly(kValueKind::kFile)},
            {"text", prop(kValueKind::kText,
                          [](Node* n, const Json& v) { static_cast<ui::EditBox*>(n)->setText(v.get<std::string>()); })},
            {"placeholder",
             prop(kValueKind::kText,
                  [](Node* n, const Json& v) { static_cast<ui::EditBox*>(n)->setPlaceHolder(v.get<std::string>()); })},
            {"fontSize",
             prop(kValueKind::kNumber,
                  [](Node* n, const Json& v) { static_cast<ui::EditBox*>(n)->setFontSize(v.get<float>()); })},
            {"fontColor",
             prop(kValueKind::kColor,
                  [](Node* n, const Json& v) { static_cast<ui::EditBox*>(n)->setFontColor(readColor(v)); })},
            {"maxLength",
             prop(kValueKind::kInteger,
                  [](Node* n, const Json& v) { static_cast<ui::EditBox*>(n)->setMaxLength(v.get<int>()); })},
        }),
        {}, false));

    add(makeType("ClippingNode", [](const Json&, BuildContext&) -> Node* { return ClippingRectangleNode::create(); },
                 {
                     {"clippingRegion", prop(kValueKind::kRect,
                                             [](Node* n, const Json& v) {
                                                 static_cast<ClippingRectangleNode*>(n)->setClippingRegion(readRect(v));
                                             })},
                     {"clippingEnabled", prop(kValueKind::kBool,
                                              [](Node* n, const Json& v) {
                                                  static_cast<ClippingRectangleNode*>(n)->setClippingEnabled(
                                                      v.get<bool>());
                                              })},
                 }));

    return table;
}

}  // namespace

const std::map<std::string, NodeTypeSpec>& nodeTypes() {
    // A local static is initialised on the first call, and the language guarantees that this
    // happens once even with concurrent callers. It also avoids depending on the order in which
    // globals of different source files are initialised.
    static const std::map<std::string, NodeTypeSpec> table = buildTable();
    return table;
}

const NodeTypeSpec* findNodeType(const std::string& name) {
    const auto& table = nodeTypes();
    auto found = table.find(name);
    // The pointer goes into the constant table, so callers may keep it and must not delete it.
    // Null means that no such type exists.
    return found == table.end() ? nullptr : &found->second;
}

// A property is allowed when it is in the common list or among the type's extras: spriteFrame
// passes for Sprite but not for Text, and position passes for both. An unknown type allows
// nothing, not even the common ones. Names that are ordinary layout properties, such as size, are
// refused unless listed.
bool trackPropertyAllowed(const std::string& typeName, const std::string& property) {
    const NodeTypeSpec* typeSpec = findNodeType(typeName);
    if (!typeSpec) return false;
    static const char* common[] = {"position", "scale", "rotation", "opacity", "color", "visible"};
    for (const char* name : common) {
        if (property == name) return true;
    }
    for (const std::string& extra : typeSpec->extraTrackProperties) {
        if (property == extra) return true;
    }
    return false;
}

}  // namespace engine::layout
