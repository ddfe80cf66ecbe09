#include "popup/PopupTutorial.h"

#include "Manager/GameManager.h"
#include "util/MasterValues.h"
#include "Manager/TutorialUtil.h"

#include "engine/Label.h"
#include "engine/Log.h"

PopupTutorial::PopupTutorial() = default;
PopupTutorial::~PopupTutorial() = default;

PopupTutorial* PopupTutorial::create() { return engine::finishCreate(new PopupTutorial()); }

bool PopupTutorial::init() {
    if (!initWithLayout(kLayoutFile)) return false;
    addBtnDefaultInfo(kButtonOk, getCsb(), "//btn_ok");
    registerBtnFuncEnded(
        kButtonOk, [this](engine::Ref* sender, engine::ui::Widget::kTouchEventType type) { pushClose(sender, type); });
    return true;
}

void PopupTutorial::show(const std::string& key) {
    m_currentKey = key;
    commonShow("show");
}

void PopupTutorial::commonShow(const std::string& animationName) {
    // The OK timer is scheduled on the popup itself, so stopping csb's actions would not end it;
    // left running, it could turn OK on during the new page's animation.
    unschedule(kOkTimerKey);
    const auto& tutorials = m_gameManager->getTutorialMap();
    const auto it = tutorials.find(m_currentKey);
    if (it == tutorials.end()) {
        // The popup still opens on an unknown key, with the label text left as it was. pushClose
        // takes such a key for a last page, so OK closes it.
        engine::Log::error("PopupTutorial: no tutorial step \"%s\"", m_currentKey.c_str());
    } else if (engine::Node* bg = getCsb()->getChildByName("tutorial_bg")) {
        if (auto* text = dynamic_cast<engine::Label*>(bg->getChildByName("text_tutorial")))
            text->setString(it->second.value);
    }
    // OK waits "delayTutorialPopupClose" after the page's animation, while the loop starts at once.
    playOpening(animationName, "loop", [this](engine::Timeline*) {
        scheduleOnce([this](float) { setButtonsTouchEnabled(true); },
                     VDUtil::MasterValues::parameter("delayTutorialPopupClose"), kOkTimerKey);
    });
}

void PopupTutorial::pushClose(engine::Ref*, engine::ui::Widget::kTouchEventType type) {
    if (type != engine::ui::Widget::kTouchEventType::kEnded) return;
    const auto& tutorials = m_gameManager->getTutorialMap();
    const auto it = tutorials.find(m_currentKey);
    if (it == tutorials.end() || !it->second.nextPage) {
        hide();
        return;
    }
    showNextPage();
    initBtn();
}

void PopupTutorial::showNextPage() {
    const int step = VDUtil::TutorialUtil::getTutorialStep(m_currentKey);
    // step is taken before the loop, so changing m_currentKey here does not move the target: from
    // step 3 the record with id 4 is chosen. If no record has that id, the key stays and the same
    // page plays again.
    for (const auto& [key, record] : m_gameManager->getTutorialMap()) {
        if (record.id == step + 1) m_currentKey = key;
    }
    m_gameManager->setTutorialStep(m_gameManager->getTutorialStep() + 1);
    commonShow("page");
}

void PopupTutorial::hide() {
    // playClosing leaves the buttons alone, so without this OK could be pressed again while the
    // popup closes.
    setButtonsTouchEnabled(false);
    playClosing("hide", [this] { runHideCB(kHideCBUse::kKeep); });
}
