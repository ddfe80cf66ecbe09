// ButtonVexAdapter: the buttons of one scene or popup, by a small key (int in the whole game; string works too).
//
// addBtnDefaultInfo binds a key to a widget of a layout with the game's defaults (no press animation, any widget,
// push sound "se_button", a 0.5 s lock-out after each completed press); the register functions then set what the
// button does. Register functions on a key that was never added do nothing, and lookups of such keys return null.
// A key whose widget was not found keeps an entry without a widget, which never fires.
//
// Holds a reference on each ButtonVex. Scenes and popups inherit it. Engine thread only.
#pragma once

#include "ui/ButtonVex.h"

#include "engine/Ref.h"

#include <string>
#include <unordered_map>

template <class K>
class ButtonVexAdapter {
public:
    using Callback = ButtonVex::Callback;
    static constexpr const char* kDefaultPushSE = "se_button";
    static constexpr float kDefaultReleaseInterval = 0.5f;

    ButtonVexAdapter() { m_buttons.max_load_factor(1.0f); }
    virtual ~ButtonVexAdapter() = default;
    ButtonVexAdapter(const ButtonVexAdapter&) = delete;
    ButtonVexAdapter& operator=(const ButtonVexAdapter&) = delete;

    void initBtn() { ButtonVex::initBtn(); }

    void addBtnDefaultInfo(const K& key, engine::Node* root, const std::string& nodeName) {
        auto it = m_buttons.find(key);
        if (it == m_buttons.end()) it = m_buttons.emplace(key, engine::RefPtr<ButtonVex>(ButtonVex::create())).first;
        ButtonVex* button = it->second.get();
        button->setBaseProc(root, nodeName, "", "", "", true, false);
        button->setPushSE(kDefaultPushSE);
        button->setCallFunc(nullptr, nullptr, nullptr, nullptr);
        button->setReleaseInterval(kDefaultReleaseInterval);
    }

    void registerBtnFunc(const K& key, const Callback& callback) {
        if (ButtonVex* button = getButtonVex(key)) {
            button->setCallFunc(callback, callback, callback, callback);
            button->setPushSE(kDefaultPushSE);
        }
    }
    void registerBtnFuncBegan(const K& key, Callback callback) { registerOne(key, 0, std::move(callback)); }
    void registerBtnFuncMoved(const K& key, Callback callback) { registerOne(key, 1, std::move(callback)); }
    void registerBtnFuncEnded(const K& key, Callback callback) { registerOne(key, 2, std::move(callback)); }
    void registerBtnFuncCanceld(const K& key, Callback callback) { registerOne(key, 3, std::move(callback)); }

    bool hasButton(const K& key) const { return m_buttons.count(key) != 0; }
    ButtonVex* getButtonVex(const K& key) const {
        auto it = m_buttons.find(key);
        return it == m_buttons.end() ? nullptr : it->second.get();
    }
    engine::ui::Widget* getButton(const K& key) const {
        ButtonVex* button = getButtonVex(key);
        return button ? button->getButton() : nullptr;
    }
    // Every registered button, for enabling or disabling touch on all of them (popups while they animate).
    const std::unordered_map<K, engine::RefPtr<ButtonVex>>& getButtons() const { return m_buttons; }

private:
    void registerOne(const K& key, int type, Callback callback) {
        if (ButtonVex* button = getButtonVex(key)) {
            button->attachCallafunc(type, std::move(callback));
            button->setPushSE(kDefaultPushSE);
        }
    }

    std::unordered_map<K, engine::RefPtr<ButtonVex>> m_buttons;
};
