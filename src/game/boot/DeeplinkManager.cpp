/*
 * Takes a deep link from the player's file cache or the platform, splits it into a popup type and
 * a parameter, and shows the gift-card popup when another popup closes. Set-up either parses a
 * link at once or waits for the update notification, which leads through the same caching and
 * parsing. All steps share one State, and the popup stays barred until parsing has set
 * setup_complete. The seen mark is kept in memory and in the player's cache, so it outlasts a run.
 */
#include "game/boot/DeeplinkManager.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/settings/FileCache.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/city/Empire.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/ZRNotificationCenter.h"

#include <optional>
#include <string>

namespace veldrane::DeeplinkManager {
namespace {

constexpr std::string_view kFeature = "DeepLinkFeature";
constexpr std::string_view kGiftCard = "giftcard";

struct State final : Singleton<State> {
    bool setup_complete = false;
    // Tells Cleanup whether the update observer was connected; it stays false when the link was
    // there at set-up.
    bool observer_set = false;
    bool has_seen_popup = false;
    std::string deep_link_string;
    std::string popup_type;
    std::string popup_param;
    Connection popupClosing;
    Connection deeplinkUpdate;
};

State& state() {
    return State::GetInstance();
}

/// The player's own file cache; absent before there is an empire.
std::optional<std::string> userNamespace() {
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return std::nullopt;
    return "User" + std::to_string(empire->user_id());
}

} // namespace

bool SetupKochavaCallback() {
    State& s = state();
    s.setup_complete = false;
    if (!GameFeatureProvince::isActive(kFeature))
        return false;
    // Connected before a link is known: until one is parsed the listener returns at once, and a
    // link that comes late is then shown at the next closing.
    s.popupClosing =
        ZRNotificationCenter::GetInstance().addObserver(Popup::kClosingNotification, [] { ShowDeepLinkPopupOnce(); });
    if (GetAndCacheDeeplink()) {
        ParseDeeplink();
        return true;
    }
    s.deeplinkUpdate =
        ZRNotificationCenter::GetInstance().addObserver(kReceivedDeeplinkUpdate, [] { OnReceivedDeeplink(); });
    s.observer_set = true;
    return false;
}

void OnReceivedDeeplink() {
    if (GetAndCacheDeeplink())
        ParseDeeplink();
}

bool GetAndCacheDeeplink() {
    const auto nameSpace = userNamespace();
    if (!nameSpace)
        return false;
    // The stored link is read first, so a later one from the platform does not replace it.
    const Value stored = FileCache::Get(*nameSpace, "HasReceivedDeeplink");
    if (const Value link = stored["deeplink"_k]; link.isText() && !link.text().empty()) {
        state().deep_link_string = link.text();
        return true;
    }
    const std::string& direct = platform::ApplicationInfo::GetInstance().directDeeplinkUrl;
    if (direct.empty())
        return false;
    state().deep_link_string = direct;
    FileCache::Set(*nameSpace, "HasReceivedDeeplink", {{"deeplink", direct}});
    return true;
}

void ParseDeeplink() {
    State& s = state();
    if (s.deep_link_string.empty())
        return;
    // "scheme:", "", type, parameter: a link without all four leaves the type or the parameter empty.
    const std::vector<std::string> pieces = strings::split(s.deep_link_string, "/");
    s.popup_type = pieces.size() > 2 ? pieces[2] : std::string();
    s.popup_param = pieces.size() > 3 ? pieces[3] : std::string();
    if (s.popup_type.empty() || s.popup_param.empty())
        log::info("Ignoring the deep link %s: it names no popup", s.deep_link_string);
    // Set even for a link that names no popup; CheckShowOnStart turns that one down by its empty
    // type or parameter.
    s.setup_complete = true;
}

bool CheckShowOnStart() {
    State& s = state();
    if (!s.setup_complete)
        return false;
    const auto nameSpace = userNamespace();
    if (!nameSpace)
        return false;
    // The stored mark from an earlier run is copied into State as well as refusing the popup.
    if (FileCache::Get(*nameSpace, "HasSeenDeeplink")["seen"_k].truthy()) {
        s.has_seen_popup = true;
        return false;
    }
    if (s.deep_link_string.empty() || s.popup_type.empty() || s.popup_param.empty())
        return false;
    return !PlayerContext::tutorialLeads();
}

void ShowDeepLinkPopupOnce() {
    State& s = state();
    if (!CheckShowOnStart() || s.has_seen_popup || s.popup_type != kGiftCard)
        return;
    // A popup that was refused has not been seen: the next chance tries again.
    PageView::LoadModal("amazon_welcome_popup", {{"popup_content", s.popup_param}});
    // LoadModal's outcome is read by looking the popup up. Marking it as seen before this test
    // would lose the popup for good after one refusal.
    if (!PageView::GetPopup("amazon_welcome_popup"))
        return;
    if (const auto nameSpace = userNamespace())
        FileCache::Set(*nameSpace, "HasSeenDeeplink", {{"seen", true}});
    // The welcome popup's own closing also reaches this function; the mark keeps it from opening
    // again, even when there was no cache to write to.
    s.has_seen_popup = true;
}

void Cleanup() {
    if (!GameFeatureProvince::isActive(kFeature))
        return;
    State& s = state();
    s.popupClosing.disconnect();
    if (s.observer_set) {
        s.deeplinkUpdate.disconnect();
        s.observer_set = false;
    }
}

} // namespace veldrane::DeeplinkManager
