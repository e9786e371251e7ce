#include "game/app/push/PushNotificationsPage.h"

#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/app/push/PushNotificationSetting.h"
#include "game/app/push/SettingPushNotificationsHelper.h"

namespace veldrane::PushNotificationsPage {
namespace {

/// One row per category, each with its switch. The server's table arrives after the rows are drawn; until then
/// every switch reads off and takes no taps, and the whole table goes back once, when the page closes.
class Page final : public DocumentController {
protected:
    void onLoad() override {
        publish("getTopTitle", [] { return localize("more_notifications"); });
        const SettingPushNotificationsHelper::Rows rows = SettingPushNotificationsHelper::populateActiveNotifications();
        for (std::size_t index = 0; index < rows.pushnotif_feature_name.size(); ++index) {
            const std::string& category = rows.pushnotif_feature_name[index];
            const Subtree row =
                append("rows", markup("<div id='push_{}' class='row'><div class='grow'><div class='heading'>{}</div>"
                                      "<div class='small muted'>{}</div></div>"
                                      "<div id='switch' class='button compact'/></div>",
                                      category, localize(rows.pushnotif_feature_text[index]),
                                      rows.pushnotif_feature_desc[index]));
            row.onClick("switch", [this, category] {
                PushNotificationSetting::Toggle(category);
                showSwitches();
            });
            _rows.emplace_back(category, row);
        }
        setVisible("empty_note", _rows.empty());
        // The table of an earlier visit must not show while the server's answer is awaited: Init empties it first.
        PushNotificationSetting::Init(guard([this] { showSwitches(); }));
        showSwitches();
    }

    void onUnload() override { PushNotificationSetting::Close(); }

private:
    void showSwitches() const {
        for (const auto& [category, row] : _rows) {
            const bool on = PushNotificationSetting::IsOn(category);
            row.setLocalizedText("switch", on ? "gameutils_bonus_bool_on" : "gameutils_bonus_bool_off");
            row.setClass("switch", "primary", on);
            row.setClass("switch", "quiet", !on);
        }
    }

    std::vector<std::pair<std::string, Subtree>> _rows;
};

} // namespace

void Register() {
    Documents::Register<Page>(kDocument);
}

} // namespace veldrane::PushNotificationsPage
