/*
 * Registers the event documents in one call: first through the functions that the separate screens
 * provide, then directly for an announcement banner and two information popups, which need no
 * class because a lambda does all their work.
 */
#include "game/events/screens/EventScreens.h"

#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"

namespace veldrane {

// Declared here instead of in a header, so a renamed definition shows up only when the program is
// linked.
void RegisterEventListScreens();
void RegisterEventPointsScreens();
void RegisterEventHistoryScreens();
void RegisterLeaderboardScreens();
void RegisterEventQuestScreens();

void EventScreens::Register() {
    RegisterEventListScreens();
    RegisterEventPointsScreens();
    RegisterEventHistoryScreens();
    RegisterLeaderboardScreens();
    RegisterEventQuestScreens();
    // The banner that announces an event: its title and text, as the server's announcement gives them.
    Documents::Register("gameeventsv2_announcement.rml", [](DocumentController& banner) {
        const Value title = banner.param("title"_k);
        // Without a title the default one is used, whereas a missing text hides its element.
        banner.setLocalizedText("announcement_title", title.isText() ? title : Value("gameevents_default_solo"));
        const Value text = banner.param("text"_k);
        if (text.isText())
            banner.setLocalizedText("announcement_text", text);
        banner.setVisible("announcement_text", text.isText());
        banner.closeOnClick("announcement");
    });
    // The popups of the icons that only tell what their event is.
    for (const std::string_view popup : {"gameeventsv2_kill_event_popup.rml", "gameeventsv2_rsw_info_popup.rml"})
        Documents::Register(popup, [](DocumentController& page) {
            page.closeOnClick("close");
            page.closeOnClick("ok");
            // A category "raid" looks up the text event_icon_info_raid; without a category the
            // popup keeps the document's own text.
            if (const Value category = page.param("event_icon_category"_k); category.isText())
                page.setLocalizedText("info_text", "event_icon_info_" + category.text());
        });
}

} // namespace veldrane
