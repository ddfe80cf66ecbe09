// The field's ad spot: the background's "mask" (a touch area holding the picture "ad" and the scrolling title
// "bg_text"/"text_ad") driven by an image-included InfeedAdNode. The spot stays hidden until an ad with its
// picture has arrived; each refresh closes it ("bg_close") before the next ad is fetched and opens it ("bg_open")
// when that ad is ready, and a fever hides it (MainSceneFever.cpp).
#include "scene/MainScene.h"

#include "ad/InfeedAdNode.h"
#include "util/CsbUtil.h"
#include "util/MasterValues.h"

#include "engine/Label.h"
#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/ui/Widget.h"

using VDUtil::MasterValues;

void MainScene::initInfeedAd() {
    engine::Node* mask = m_background ? m_background->getChildByName("mask") : nullptr;
    auto* spot = dynamic_cast<engine::ui::Widget*>(mask);
    engine::Node* text = mask ? mask->getChildByName("bg_text") : nullptr;
    auto* title = text ? text->getChildByName<engine::Label>("text_ad") : nullptr;
    if (!spot || !title) {
        engine::Log::warning("MainScene: the background has no ad spot (mask, mask/bg_text/text_ad); no ad is shown");
        return;
    }
    spot->setVisible(false);
    m_infeedAd = InfeedAdNode::create(InfeedAdNode::kImageIncludedState);
    m_infeedAd->retain();
    addChild(m_infeedAd);
    m_infeedAd->setBgImage(spot);
    m_infeedAd->setAdImage(mask->getChildByName<engine::Sprite>("ad"));
    m_infeedAd->setTitleLabel(title);
    m_infeedAd->setTitleDefPosX(title->getPositionX());
    m_infeedAd->setDisplayInterval(MasterValues::parameter("infeedDisplayInterval"));
    m_infeedAd->setPreRefreshFunc([this](std::function<void()> done) { preRefreshInfeed(std::move(done)); });
    m_infeedAd->setPostRefreshFunc([this](std::function<void()> done) { postRefreshInfeed(std::move(done)); });
    scheduleOnce([this](float) { m_infeedAd->show(); }, MasterValues::parameter("infeedInitInterval"),
                 "showInfeedAdDelay");

    if ((m_backgroundTimeline = engine::LayoutLoader::createTimeline(VDUtil::CsbUtil::getBackgroundCsbFileName())))
        m_background->runAction(m_backgroundTimeline);
}

void MainScene::preRefreshInfeed(std::function<void()> done) {
    engine::ui::Widget* spot = m_infeedAd ? m_infeedAd->getBgImage() : nullptr;
    auto closed = [spot, done = std::move(done)] {
        if (spot) spot->setVisible(false);
        if (done) done();
    };
    // A spot that shows nothing has nothing to close.
    if (!spot || !spot->isVisible() || !m_backgroundTimeline || !m_backgroundTimeline->play("bg_close", false, closed))
        closed();
}

void MainScene::postRefreshInfeed(std::function<void()> done) {
    engine::ui::Widget* spot = m_infeedAd ? m_infeedAd->getBgImage() : nullptr;
    // During a fever the new ad waits, closed, for the fever's end.
    if (!spot || getFeverState() != Fever::kFeverNone) {
        if (done) done();
        return;
    }
    spot->setVisible(true);
    auto opened = [done = std::move(done)] {
        if (done) done();
    };
    if (!m_backgroundTimeline || !m_backgroundTimeline->play("bg_open", false, opened)) opened();
}
