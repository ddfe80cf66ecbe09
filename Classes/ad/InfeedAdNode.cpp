#include "ad/InfeedAdNode.h"

#include "ad/AdPictureStore.h"

#include "SproutSettings.h"

#include "Manager/GameManager.h"
#include "master/ApiCenter.h"
#include "native/CommonNativeBridge.h"
#include "util/CsbUtil.h"

#include "engine/Actions.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/ui/Widget.h"

#include <nlohmann/json.hpp>

namespace {

std::string& serviceUrl() {
    static std::string url = SPROUT_NATIVE_AD_URL;
    return url;
}

double& requestTimeout() {
    static double seconds = InfeedAdNode::kRequestTimeout;
    return seconds;
}

float parameter(const char* key) { return GameManager::getInstance()->getParameter(key); }

std::string picturePath() { return engine::FileUtils::getInstance()->getWritablePath() + InfeedAdNode::kPictureFile; }

}  // namespace

// ---- states ----

std::string InfeedAdNode::BaseState::text(const nlohmann::json& ad, const char* key) {
    const auto it = ad.find(key);
    if (it == ad.end() || !it->is_string()) return {};
    std::string value = it->get<std::string>();
    // An over-long value becomes empty rather than being cut, since a shortened address would lead
    // elsewhere: 1024 bytes pass, 1025 do not.
    return value.size() > kMaxTextBytes ? std::string() : value;
}

void InfeedAdNode::BaseState::onCompleteGettingInfeedInfo(engine::HttpClient*, const engine::HttpResponse& response) {
    InfeedAdNode* node = m_targetNode;
    if (!node) return;
    node->clearInfoRequest();
    if (!response.isSuccess()) {
        node->failed("the service did not answer (" + response.errorText + ")");
        return;
    }
    // The service answered, but with nothing to show: that answer is passed over and the ad shown stays.
    const auto answer = nlohmann::json::parse(response.body.begin(), response.body.end(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        node->ignored("the answer is not a JSON object");
        return;
    }
    const auto ads = answer.find("ads");
    if (ads == answer.end() || !ads->is_array() || ads->empty()) {
        node->ignored("the answer holds no ad");
        return;
    }
    if (!ads->front().is_object()) {
        node->ignored("the answer's first ad is not an object");
        return;
    }
    extractAdInfo(ads->front());
}

InfeedAdNode::ImageIncludedState* InfeedAdNode::ImageIncludedState::create(InfeedAdNode* node) {
    auto* state = new ImageIncludedState();
    state->setTargetNode(node);
    state->setUrl(requestUrl(kImageIncludedState));
    return engine::finishCreate(state);
}

bool InfeedAdNode::ImageIncludedState::extractAdInfo(const nlohmann::json& ad) {
    const std::string title = text(ad, "NATIVE_TITLE_LONG");
    const std::string link = text(ad, "NATIVE_LINK");
    const std::string impUrl = text(ad, "NATIVE_IMP_URL");
    const std::string imageUrl = text(ad, "NATIVE_IMAGE_URL");
    if (!isWebAddress(link) || !isWebAddress(imageUrl) || (!impUrl.empty() && !isWebAddress(impUrl))) {
        m_targetNode->ignored("the ad's link, picture or beacon is not an http(s) address");
        return false;
    }
    m_targetNode->fetchPicture(title, link, impUrl, imageUrl);
    return true;
}

InfeedAdNode::OneLineState* InfeedAdNode::OneLineState::create(InfeedAdNode* node) {
    auto* state = new OneLineState();
    state->setTargetNode(node);
    state->setUrl(requestUrl(kOneLineState));
    return engine::finishCreate(state);
}

bool InfeedAdNode::OneLineState::extractAdInfo(const nlohmann::json& ad) {
    const std::string titleShort = text(ad, "NATIVE_TITLE_SHORT");
    const std::string serviceName = text(ad, "NATIVE_SERVICE_NAME");
    const std::string link = text(ad, "NATIVE_LINK");
    const std::string impUrl = text(ad, "NATIVE_IMP_URL");
    // Without a receiver the ad is neither shown nor counted.
    auto callback = m_targetNode->getGotOnlineAdInfoCB();
    if (!callback) return false;
    if (titleShort.empty() || !isWebAddress(link) || (!impUrl.empty() && !isWebAddress(impUrl))) {
        m_targetNode->ignored("the ad has no title or its link or beacon is not an http(s) address");
        return false;
    }
    m_targetNode->accessForImp(impUrl);
    m_targetNode->m_hasPresentedAd = true;
    m_targetNode->m_link = link;
    callback(titleShort, serviceName, link);
    return true;
}

// ---- the node ----

std::string InfeedAdNode::requestUrl(kState state) {
    // Trailing slashes are dropped so that the path does not begin with two: a setting of "base//"
    // gives "base/n/v1/?sid=" and the ad unit.
    std::string base = getServiceUrl();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base +
           "/n/v1/?sid=" + (state == kImageIncludedState ? SPROUT_NATIVE_AD_SID_IMAGE : SPROUT_NATIVE_AD_SID_LINE);
}

// A state builds its address once, when it is created, so a new base reaches only states created
// afterwards.
void InfeedAdNode::setServiceUrl(const std::string& url) { serviceUrl() = url.empty() ? SPROUT_NATIVE_AD_URL : url; }

const std::string& InfeedAdNode::getServiceUrl() { return serviceUrl(); }

// The value is read for each request, so a change applies from the next one; zero or less restores
// the default of 15 seconds.
void InfeedAdNode::setRequestTimeout(double seconds) { requestTimeout() = seconds > 0.0 ? seconds : kRequestTimeout; }

double InfeedAdNode::getRequestTimeout() { return requestTimeout(); }

bool InfeedAdNode::isWebAddress(const std::string& url) {
    std::size_t start = 0;
    if (url.rfind("http://", 0) == 0) start = 7;
    else if (url.rfind("https://", 0) == 0) start = 8;
    else return false;
    if (url.size() <= start || url[start] == '/') return false;
    // Spaces and control characters are refused anywhere. The cast keeps a UTF-8 byte such as 0xE3
    // at 227; as a signed char it would be negative and count as a control character.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

InfeedAdNode* InfeedAdNode::create(kState state) {
    InfeedAdNode* node = engine::finishCreate(new InfeedAdNode());
    if (state == kImageIncludedState) {
        node->setState(ImageIncludedState::create(node));
    } else {
        node->setState(OneLineState::create(node));
    }
    return node;
}

InfeedAdNode::~InfeedAdNode() {
    stopUpdate();
    if (m_state) {
        // Another holder may keep the state alive after the node; with its target cleared, a late
        // answer stops at the null test instead of reaching a deleted node.
        m_state->setTargetNode(nullptr);
        m_state->release();
    }
}

bool InfeedAdNode::init() {
    engine::Node::init();
    setName("InfeedAdNode");
    return true;
}

void InfeedAdNode::onEnter() { engine::Node::onEnter(); }

void InfeedAdNode::onExit() {
    stopUpdate();
    engine::Node::onExit();
}

void InfeedAdNode::setState(BaseState* state) {
    if (state == m_state) return;
    if (state) state->retain();
    if (m_state) m_state->release();
    m_state = state;
}

void InfeedAdNode::setBgImage(engine::ui::Widget* node) {
    m_bgImage = node;
    if (!node) return;
    // The listener reads m_bgImage and m_link at the time of the touch, so it follows later ads
    // without being added again.
    node->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::kTouchEventType type) {
        if (type != engine::ui::Widget::kTouchEventType::kBegan) return;
        if (m_hasPresentedAd && !m_link.empty() && m_bgImage && m_bgImage->isVisible())
            NativeExt::CommonNativeBridge::launchBrowser(m_link);
    });
}

void InfeedAdNode::show() {
    unschedule(kRefreshKey);
    // With the default 10 seconds and a parameter of 0.5 the ad refreshes every 10.5 seconds; a
    // sum of zero or less falls back to one second.
    const float period = m_displayInterval + parameter("infeedSwitchInterval");
    schedule([this](float dt) { updateInfeedAd(dt); }, period > 0.0f ? period : 1.0f, kRefreshKey);
    // The ad requested here skips preRefreshFunc and the switch wait, so it is presented as soon
    // as its picture is stored.
    m_displayWaitElapsed = true;
    getInfeedAd();
}

void InfeedAdNode::hide() {
    setVisible(false);
    stopUpdate();
}

void InfeedAdNode::cancelRequest(uint64_t& request) {
    if (request != 0) ApiCenter::getInstance()->cancel(request);
    request = 0;
}

// Shared by hide, onExit and the destructor, and harmless when repeated, as cancelRequest resets
// each id to 0. Impression beacons go on, because their ids are not kept.
void InfeedAdNode::stopUpdate() {
    cancelRequest(m_infoRequest);
    cancelRequest(m_imageRequest);
    unschedule(kRefreshKey);
    unschedule(kWaitKey);
}

void InfeedAdNode::getInfeedAd() {
    if (!m_state) return;
    cancelRequest(m_infoRequest);
    engine::HttpRequest request;
    request.url = m_state->getUrl();
    request.connectTimeout = kConnectTimeout;
    request.timeout = getRequestTimeout();
    request.maxResponseSize = kMaxAnswerBytes;
    request.tag = "native ad";
    request.logFailure = false;
    BaseState* state = m_state;
    m_infoRequest = ApiCenter::getInstance()->send(
        std::move(request), [state](engine::HttpClient* client, const engine::HttpResponse& response) {
            state->onCompleteGettingInfeedInfo(client, response);
        });
}

void InfeedAdNode::updateInfeedAd(float) {
    // Both flags fall, so the new ad needs its own picture and its own wait. With a wait of 0.5
    // seconds, a picture stored after 0.3 is presented at 0.5, and one stored after 2 is presented
    // on arrival.
    m_displayWaitElapsed = false;
    m_imageReady = false;
    // The request starts when the owner calls done, which lets it finish closing the spot before
    // the old ad's nodes change.
    if (m_preRefreshFunc) m_preRefreshFunc([this] { getInfeedAd(); });
    scheduleOnce(
        [this](float) {
            m_displayWaitElapsed = true;
            doPostRefreshFuncIfPossible();
        },
        parameter("infeedSwitchInterval"), kWaitKey);
}

void InfeedAdNode::doPostRefreshFuncIfPossible() {
    // Reached from both the wait timer and updateUI; the call that finds the other condition still
    // open returns here, and the later one gets through.
    if (!m_postRefreshFunc || !m_displayWaitElapsed || !m_imageReady) return;
    m_postRefreshFunc([this] {
        if (m_startTitleScroll) m_startTitleScroll();
    });
}

void InfeedAdNode::failed(const std::string& why) {
    engine::Log::warning("infeed ad (%s): %s; the ad stays hidden", m_state ? m_state->getUrl().c_str() : "",
                         why.c_str());
    if (m_faildGettingAdInfoCB) m_faildGettingAdInfoCB();
}

void InfeedAdNode::ignored(const std::string& why) {
    engine::Log::warning("infeed ad (%s): %s; the answer is passed over", m_state ? m_state->getUrl().c_str() : "",
                         why.c_str());
    // The spot closed for the refresh: the ad it showed opens again.
    if (!m_hasPresentedAd) return;
    m_imageReady = true;
    doPostRefreshFuncIfPossible();
}

void InfeedAdNode::fetchPicture(const std::string& title, const std::string& link, const std::string& impUrl,
                                const std::string& imageUrl) {
    cancelRequest(m_imageRequest);
    engine::HttpRequest request;
    request.url = imageUrl;
    request.connectTimeout = kConnectTimeout;
    request.timeout = getRequestTimeout();
    request.maxResponseSize = kMaxPictureBytes;
    request.tag = "native ad picture";
    request.logFailure = false;
    // stopUpdate (on leaving the scene, and in the destructor) cancels the request, so `this` outlives it.
    m_imageRequest = ApiCenter::getInstance()->send(
        std::move(request),
        [this, title, link, impUrl, imageUrl](engine::HttpClient*, const engine::HttpResponse& response) {
            m_imageRequest = 0;
            std::string why;
            if (!response.isSuccess()) {
                why = "no picture (" + response.errorText + ")";
            } else if (!AdPictureStore::getInstance()->present(imageUrl, response.body, picturePath(), &why) &&
                       why.empty()) {
                why = "the picture could not be kept";
            }
            // Without its own picture the ad still shows, with the picture the spot had.
            if (!why.empty()) engine::Log::warning("infeed ad: %s; shown with the picture it had", why.c_str());
            m_imageReady = true;
            updateUI(title, link, impUrl);
        });
}

void InfeedAdNode::updateUI(const std::string& title, const std::string& link, const std::string& impUrl) {
    // This must come first, as it builds the scroll function that the done passed to
    // postRefreshFunc will call.
    updateAdInfo(title, link, impUrl);
    doPostRefreshFuncIfPossible();
}

void InfeedAdNode::updateAdInfo(const std::string& title, const std::string& link, const std::string& impUrl) {
    if (m_adImage) {
        // The store has put the picture in the texture cache under the file's name.
        if (VDUtil::CsbUtil::replaceImage(m_adImage, picturePath())) {
            const float width = m_adImage->getContentSize().width;
            if (width > 0.0f) m_adImage->setScale(kPictureWidth / width);
        }
    }
    if (m_titleLabel) {
        std::string repeated;
        for (int i = 0; i < 6; ++i) repeated += title + "   ";
        m_titleLabel->setString(repeated);
        m_titleLabel->stopAllActions();
        m_titleLabel->setPositionX(m_titleDefPosX);
    }
    engine::Label* label = m_titleLabel;
    const float start = m_titleDefPosX;
    m_startTitleScroll = [label, start, empty = title.empty()] {
        if (!label || empty) return;
        const float width = label->getContentSize().width;
        const float base = parameter("infeedTextAnimBaseWidth");
        const float seconds = base > 0.0f ? parameter("infeedTextAnimInterval") * width / base : 10.0f;
        auto* cycle = engine::Sequence::create(
            engine::CallFunc::create([label, start] { label->setPositionX(start); }),
            engine::MoveBy::create(seconds, engine::Vec2(-width * 5.0f / 6.0f, 0.0f)));
        label->stopAllActions();
        label->runAction(engine::Sequence::create(engine::DelayTime::create(parameter("infeedTextAnimDelay")),
                                                  engine::Repeat::create(cycle, 1000000u)));
    };
    m_link = link;
    m_hasPresentedAd = true;
    accessForImp(impUrl);
    setVisible(true);
}

void InfeedAdNode::accessForImp(const std::string& impUrl) {
    if (!isWebAddress(impUrl)) return;
    engine::HttpRequest request;
    request.url = impUrl;
    request.connectTimeout = kConnectTimeout;
    request.timeout = getRequestTimeout();
    request.maxResponseSize = kMaxAnswerBytes;
    request.tag = "impression";
    request.logFailure = false;
    // No callback is given and the id is dropped, so nothing here learns whether the beacon
    // arrived, and stopUpdate cannot cancel it.
    ApiCenter::getInstance()->send(std::move(request), nullptr);
}
