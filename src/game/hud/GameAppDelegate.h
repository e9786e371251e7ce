#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"
#include "platform/rml/Document.h"

namespace veldrane {

/// Owns the documents of the heads-up display.
class GameAppDelegate final : public Singleton<GameAppDelegate> {
public:
    /// Each is empty while that document is not loaded.
    Ref<rml::Document> timerDoc() const { return _timerDoc.lock(); }
    Ref<rml::Document> res_bar() const { return _res_bar.lock(); }
    Ref<rml::Document> g_buff_icons() const { return _buff_icons.lock(); }
    Ref<rml::Document> g_recommended_quest() const { return _recommended_quest.lock(); }

    /// Shows the pieces whose requirements have come to be met.
    void refreshGlobalDocs() { NOT_BUILT("GameAppDelegate::refreshGlobalDocs"); }
    void hideAllOverlays() { NOT_BUILT("GameAppDelegate::hideAllOverlays"); }
    void showAllOverlays() { NOT_BUILT("GameAppDelegate::showAllOverlays"); }

    /// For developers: the city is shown bare.
    bool hide_everything = false;

private:
    Weak<rml::Document> _timerDoc, _res_bar, _buff_icons, _recommended_quest;
};

inline GameAppDelegate& g_appDelegate() {
    return GameAppDelegate::GetInstance();
}

} // namespace veldrane
