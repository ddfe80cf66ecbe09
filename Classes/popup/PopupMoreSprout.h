// PopupMoreSprout: a page of links to the maker's other games. Each of its five link buttons opens the address
// the word table gives it ("relatedApp1Url" to "relatedApp5Url") in the browser; a button whose word is empty
// does nothing but its push sound.
//
// The laboratory scene creates one in its init and keeps it as a hidden child for the scene's lifetime; closing
// only hides it. Owns its layout "popup_more.csb" through the node tree. Engine thread only.
#pragma once

#include "popup/PopupVex.h"

#include <string>

class PopupMoreSprout : public PopupVex {
public:
    enum kButton {
        kButtonApp1 = 0,
        kButtonApp2 = 1,
        kButtonApp3 = 2,
        kButtonApp4 = 3,
        kButtonApp5 = 4,
        kButtonClose = 5
    };
    static constexpr const char* kLayoutFile = "popup_more.csb";
    static constexpr int kLinkCount = 5;

    // Autoreleased; nullptr when the layout cannot be built.
    static PopupMoreSprout* create();
    bool init() override;

    void show();
    void hide();
    void pushClose(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    // Opens the link of button `key` (0 to 4) when its word is not empty.
    void pushLink(int key, engine::ui::Widget::kTouchEventType type);
    // The word key of link button `key`: "relatedApp1Url" for 0.
    static std::string getLinkWordKey(int key);

protected:
    PopupMoreSprout();
    ~PopupMoreSprout() override;
};
