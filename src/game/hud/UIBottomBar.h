#pragma once

#include "base/Runtime.h"
#include "framework/ui/documents/UIDocument.h"

namespace veldrane {

/// The bar at the foot of the screen, which holds the navigation menu.
class UIBottomBar final : public Singleton<UIBottomBar> {
public:
    /// What the scene wants.
    void setDisplayModeShow();
    void setDisplayModeHide();
    /// For a page that needs the room for a while. The next display mode overrides either.
    void show();
    void hide();

    bool isVisible() const { return _document && _document->IsShown(); }
    /// In pixels, also while it is hidden.
    double getHeight();
    void pullToFront();
    void enableSolidBg(bool solid);

private:
    const Ref<UIDocument>& document();

    Ref<UIDocument> _document;
    bool _wanted = false;
};

} // namespace veldrane
