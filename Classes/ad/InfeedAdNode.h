// InfeedAdNode: a native ad from the native-ad service (SPROUT_NATIVE_AD_URL + "/n/v1/?sid=" + the ad unit), in
// one of two states chosen at creation. Image-included (state 0) drives the field's ad spot: it refreshes every
// displayInterval + "infeedSwitchInterval" seconds, asks its owner to close the spot first (preRefreshFunc), fetches
// the answer and its picture, and presents the new ad (picture, scrolling title, a touch opening the link, the
// impression beacon) through postRefreshFunc once both the picture is stored and the switch wait is over. One-line
// (state 1) fetches one ad for the pictorial book's row and hands its texts to the owner (gotOnlineAdInfoCB).
//
// The answer is outside input. A failed request, a malformed or oversized answer, an answer without an ad, a link
// or beacon that is not http(s), or a picture that is missing or does not decode leaves the ad as it was (the spot
// closed, the book's row removed through faildGettingAdInfoCB) with one log line; nothing blank is shown.
//
// The owner creates it, adds it to its scene and sets the nodes it drives (which stay owned by the owner's
// layout). The node owns its state object; the state points back at the node without owning it. hide() and leaving
// the scene cancel pending requests, so no answer reaches a node that has left. Engine thread only; request
// completions arrive there.
#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class HttpClient;
class Label;
class Sprite;
struct HttpResponse;
namespace ui {
class Widget;
}
}  // namespace engine

class InfeedAdNode : public engine::Node {
public:
    enum kState { kImageIncludedState = 0, kOneLineState = 1 };
    using Done = std::function<void()>;
    using RefreshFunc = std::function<void(Done done)>;
    using GotOnlineAdInfoCB =
        std::function<void(const std::string& titleShort, const std::string& serviceName, const std::string& link)>;

    static constexpr const char* kPictureFile = "infeedAd.png";
    static constexpr float kPictureWidth = 238.0f;
    static constexpr const char* kRefreshKey = "updateInfeedAd";
    static constexpr const char* kWaitKey = "waitForDisplayingAd";
    static constexpr double kConnectTimeout = 10.0;
    static constexpr double kRequestTimeout = 15.0;
    // Seconds a request may take in all (answers, pictures, beacons); kRequestTimeout unless set.
    static void setRequestTimeout(double seconds);
    static double getRequestTimeout();
    // Answers and pictures larger than these are refused: an ad is a few hundred bytes and a small picture.
    static constexpr std::size_t kMaxAnswerBytes = 64u * 1024u;
    static constexpr std::size_t kMaxPictureBytes = 2u * 1024u * 1024u;
    static constexpr std::size_t kMaxTextBytes = 1024u;

    // What the state objects share: the request address and reading an answer.
    class BaseState : public engine::Ref {
    public:
        virtual void onCompleteGettingInfeedInfo(engine::HttpClient* client, const engine::HttpResponse& response);
        // Reads one ad object; false (after its log line) when the ad cannot be used.
        virtual bool extractAdInfo(const nlohmann::json& ad) = 0;
        virtual InfeedAdNode* getTargetNode() const { return m_targetNode; }
        virtual void setTargetNode(InfeedAdNode* node) { m_targetNode = node; }
        virtual const std::string& getUrl() const { return m_url; }
        virtual void setUrl(const std::string& url) { m_url = url; }

    protected:
        BaseState() = default;
        ~BaseState() override = default;
        // A string member of an ad object, empty when absent, not a string or too long.
        static std::string text(const nlohmann::json& ad, const char* key);
        InfeedAdNode* m_targetNode = nullptr;
        std::string m_url;
    };

    class ImageIncludedState : public BaseState {
    public:
        static ImageIncludedState* create(InfeedAdNode* node);
        bool extractAdInfo(const nlohmann::json& ad) override;
    };

    class OneLineState : public BaseState {
    public:
        static OneLineState* create(InfeedAdNode* node);
        bool extractAdInfo(const nlohmann::json& ad) override;
    };

    // The request address of a state: the service's base address, "/n/v1/?sid=" and the state's ad unit.
    static std::string requestUrl(kState state);
    // The service's base address; empty means the build setting. The desktop host sets the address of the house
    // ads it serves itself.
    static void setServiceUrl(const std::string& url);
    static const std::string& getServiceUrl();
    // Whether a link or beacon from an answer may be followed: http or https with a host.
    static bool isWebAddress(const std::string& url);

    static InfeedAdNode* create(kState state);
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void show();
    void hide();
    void stopUpdate();
    void getInfeedAd();
    void updateInfeedAd(float delta);
    void updateUI(const std::string& title, const std::string& link, const std::string& impUrl);
    void accessForImp(const std::string& impUrl);

    virtual engine::ui::Widget* getBgImage() const { return m_bgImage; }
    virtual void setBgImage(engine::ui::Widget* node);
    virtual engine::Sprite* getAdImage() const { return m_adImage; }
    virtual void setAdImage(engine::Sprite* sprite) { m_adImage = sprite; }
    virtual engine::Node* getIcon() const { return m_icon; }
    virtual void setIcon(engine::Node* node) { m_icon = node; }
    virtual engine::Label* getTitleLabel() const { return m_titleLabel; }
    virtual void setTitleLabel(engine::Label* label) { m_titleLabel = label; }
    virtual float getTitleDefPosX() const { return m_titleDefPosX; }
    virtual void setTitleDefPosX(float x) { m_titleDefPosX = x; }
    virtual RefreshFunc getPreRefreshFunc() const { return m_preRefreshFunc; }
    virtual void setPreRefreshFunc(RefreshFunc func) { m_preRefreshFunc = std::move(func); }
    virtual RefreshFunc getPostRefreshFunc() const { return m_postRefreshFunc; }
    virtual void setPostRefreshFunc(RefreshFunc func) { m_postRefreshFunc = std::move(func); }
    virtual BaseState* getState() const { return m_state; }
    virtual void setState(BaseState* state);
    virtual GotOnlineAdInfoCB getGotOnlineAdInfoCB() const { return m_gotOnlineAdInfoCB; }
    virtual void setGotOnlineAdInfoCB(GotOnlineAdInfoCB callback) { m_gotOnlineAdInfoCB = std::move(callback); }
    virtual Done getFaildGettingAdInfoCB() const { return m_faildGettingAdInfoCB; }
    virtual void setFaildGettingAdInfoCB(Done callback) { m_faildGettingAdInfoCB = std::move(callback); }

    float getDisplayInterval() const { return m_displayInterval; }
    void setDisplayInterval(float seconds) { m_displayInterval = seconds; }
    bool isImageReady() const { return m_imageReady; }
    bool isDisplayWaitElapsed() const { return m_displayWaitElapsed; }
    bool hasInfoRequest() const { return m_infoRequest != 0; }
    bool hasImageRequest() const { return m_imageRequest != 0; }
    // Whether an ad has been presented (the spot has something to show again after a fever).
    bool hasPresentedAd() const { return m_hasPresentedAd; }
    const std::string& getLink() const { return m_link; }

    // Used by the states: a new ad whose picture is to be fetched; a request that failed (the owner hears of it);
    // an answer with nothing to show, passed over with the ad shown kept.
    void fetchPicture(const std::string& title, const std::string& link, const std::string& impUrl,
                      const std::string& imageUrl);
    void failed(const std::string& why);
    void ignored(const std::string& why);
    void clearInfoRequest() { m_infoRequest = 0; }

protected:
    InfeedAdNode() = default;
    ~InfeedAdNode() override;

private:
    void updateAdInfo(const std::string& title, const std::string& link, const std::string& impUrl);
    void doPostRefreshFuncIfPossible();
    void cancelRequest(uint64_t& request);

    uint64_t m_infoRequest = 0;
    uint64_t m_imageRequest = 0;
    float m_displayInterval = 10.0f;
    bool m_imageReady = false;
    bool m_displayWaitElapsed = false;
    Done m_startTitleScroll;
    engine::ui::Widget* m_bgImage = nullptr;
    engine::Sprite* m_adImage = nullptr;
    engine::Node* m_icon = nullptr;
    engine::Label* m_titleLabel = nullptr;
    float m_titleDefPosX = 0.0f;
    RefreshFunc m_preRefreshFunc;
    RefreshFunc m_postRefreshFunc;
    BaseState* m_state = nullptr;
    GotOnlineAdInfoCB m_gotOnlineAdInfoCB;
    Done m_faildGettingAdInfoCB;
    bool m_hasPresentedAd = false;
    std::string m_link;
    // The ad waiting for its picture and the switch wait.
    std::string m_pendingTitle, m_pendingLink, m_pendingImpUrl;
};
