/*
 * Keeps what the scene wants, in _wanted, apart from what is on screen, so a page can hide the bar
 * and show it again, but cannot show one that the scene wants hidden.
 */
#include "game/hud/UIBottomBar.h"

#include "game/hud/screens/HudScreens.h"

namespace veldrane {

void UIBottomBar::setDisplayModeShow() {
    _wanted = true;
    show();
}

void UIBottomBar::setDisplayModeHide() {
    _wanted = false;
    hide();
}

void UIBottomBar::show() {
    if (_wanted && !isVisible() && document())
        _document->Show(rml::FocusStyle::None);
}

void UIBottomBar::hide() {
    if (isVisible())
        _document->Hide();
}

double UIBottomBar::getHeight() {
    return document() ? _document->GetOffsetHeight() : 0;
}

void UIBottomBar::pullToFront() {
    if (isVisible())
        _document->PullToFront();
}

void UIBottomBar::enableSolidBg(bool solid) {
    if (_document)
        _document->SetClass("solid", solid);
}

// Loads the bar on first use; after a failed load the next call tries again.
const Ref<UIDocument>& UIBottomBar::document() {
    if (!_document)
        _document = HudScreens::LoadHidden(HudScreens::kBottomBar);
    return _document;
}

} // namespace veldrane
