#include "game/hud/PopupController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/User.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/AppSettings.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/AccountManager.h"
#include "game/app/NameValueList.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/PopupHelper.h"
#include "game/world/Watchtower.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRTimer.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr double kCheckSeconds = 2;
constexpr int kMaxMiniBlogPosts = 3;
constexpr int kFirstCoppaLaunch = 3;
constexpr std::string_view kMiniBlog = "mini_blog";
constexpr double kHeldPostRetrySeconds = 2.5;

struct MiniBlog {
    int postsShown = 0;
    /// A post that came while a page was over the city, waiting for the player's return.
    bool postHeld = false;
};

bool c_has_qdaccount() {
    return AccountManager::GetInstance().isAccountActive();
}

bool c_show_likedus() {
    return GameSettings::IsBinaryOptionOn("fb_likeus_popup") &&
           !GameFeatureProvince::isActive("DisableFBLikeUsPopupFeature") &&
           safenumber(AppSettings::Get(AppSettings::LIKE_US)) != 1;
}

constexpr std::pair<std::string_view, bool (*)()> kConditions[] = {
    {"c_has_qdaccount", c_has_qdaccount},
    {"c_show_likedus", c_show_likedus},
    {"c_has_miniblog", PopupController::c_has_miniblog},
};

bool holds(std::string_view condition) {
    constexpr std::string_view kQualifier = "PopupController.", kCall = "()";
    condition = strings::trim(condition);
    if (condition.starts_with(kQualifier))
        condition.remove_prefix(kQualifier.size());
    if (condition.ends_with(kCall))
        condition.remove_suffix(kCall.size());
    for (const auto& [name, answer] : kConditions) {
        if (name == condition)
            return answer();
    }
    return false;
}

/// Whether the view came up.
bool openView(std::string_view viewName, Value params) {
    const auto loader = [](std::string_view name, Value values) {
        return PageView::LoadPopup(name, std::move(values));
    };
    const auto model = Popup::LoadModalWithPriority(viewName, std::move(params), {.loader = loader}).as<ViewModel>();
    return model && model->hasImpl();
}

void openByName(std::string name, Value params) {
    if (name == "qd_free_gold")
        name = MVCView::GetViewFilename(name);
    if (MVCView::IsViewFilename(name))
        openView(MVCView::GetFileViewName(name), std::move(params));
    else
        Popup::LoadModalWithPriority(name + ".rml", std::move(params));
}

bool isScreenFree() {
    return NetSession::IsLoggedIn() && Popup::Count() == 0 && PopupHelper::canShowGenericPopup();
}

void showMiniBlog(const Value& posts);

/// Opens the held post once the player is back in the city with the screen free for it. The generic wait gives up
/// for good while a rate or login popup is up, which would leave the post held for the rest of the run, so the post
/// keeps its own watch until those have closed too.
void offerHeldPost(const Value& posts) {
    // The post was news for the session that asked for it; once that session has ended the watch ends too.
    if (!NetSession::IsLoggedIn()) {
        Runtime::get<MiniBlog>().postHeld = false;
        return;
    }
    if (!PopupHelper::canShowGenericPopup()) {
        make<ZRTimer>(kHeldPostRetrySeconds, [posts] { offerHeldPost(posts); });
        return;
    }
    Runtime::get<MiniBlog>().postHeld = false;
    showMiniBlog(posts);
}

void showMiniBlog(const Value& posts) {
    MiniBlog& blog = Runtime::get<MiniBlog>();
    const Value post = posts.at(0);
    if (!post.isTable() || blog.postsShown >= kMaxMiniBlogPosts)
        return;
    // The answer can come after the player has left the city for a page: the post is not laid over that page, and
    // opens once the player is back in the city with the screen free for it.
    const bool inTheCity = SceneManager::GetInstance().getActiveSceneName() == SceneManager::GetDefaultSceneName();
    if (!inTheCity) {
        if (!std::exchange(blog.postHeld, true))
            offerHeldPost(posts);
        return;
    }
    // The post counts as shown and seen whether or not its popup could open, so that a post that cannot open is not
    // asked for again and again.
    openView(kMiniBlog, post);
    ++blog.postsShown;
    NetController::GetInstance().netRequest({
        .controller = "blog_user_action",
        .action = "record_seen_mini_blog",
        .params = {{"blogpost_id", post["blogpost_id"_k]}},
        ._sessreq = true,
    });
}

bool isCityUnderAttack() {
    const auto city = City::current();
    return city && Watchtower::PriorityMarchForCity(city->id());
}

} // namespace

void PopupController::init() {
    loadPreset();
    _launch_count = toInt(std::max(0.0, safenumber(AppSettings::Get(AppSettings::LAUNCH_COUNT))) + 1);
    AppSettings::Set(AppSettings::LAUNCH_COUNT, _launch_count);
    _login_timestamp = systemTime();
    startChecking();
}

void PopupController::startChecking() {
    _by_launch_timer = make<ZRTimer>(kCheckSeconds, true, [this] {
        if (!_byLaunch.empty() && !isScreenFree())
            return;
        _by_launch_timer.cancel();
        checkByLaunchPopups();
    });
    _schedule_timer = make<ZRTimer>(kCheckSeconds, true, [this] {
        if (_bySchedule.empty())
            _schedule_timer.cancel();
        else if (isScreenFree())
            checkScheduledPopups();
    });
}

void PopupController::loadPreset() {
    _byLaunch.clear();
    for (const auto& [spec, divisor] : loadMap(SheetConstants::Get("GAME", "POPUP_BY_LAUNCH", ""), "="))
        _byLaunch[spec] = safenumber(divisor);
    _bySchedule.clear();
    for (const auto& [spec, delay] : loadMap(SheetConstants::Get("GAME", "POPUP_SCHEDULED", ""))) {
        if (const std::optional<double> seconds = parseNumber(delay))
            _bySchedule[*seconds] = spec;
    }
}

void PopupController::checkByLaunchPopups() {
    if (!NetSession::IsLoggedIn() || Popup::Count() > 0)
        return;
    const auto empire = Empire::current();
    if (ZRConfig::isOn("disable_launch_popups") || (empire && empire->hasPresetType()))
        return log::info("Skipping launch data triggered popups");
    // Marked first, since a popup that comes and goes may lead back here.
    if (std::exchange(_by_launch_popups_processed, true))
        return;
    _by_launch_timer.cancel();
    for (const auto& [spec, divisor] : std::map(_byLaunch)) {
        if (divisor != 0 && std::fmod(_launch_count, divisor) == 0)
            loadWithCondition(spec);
    }
}

void PopupController::checkScheduledPopups() {
    const double sinceLogin = systemTime() - _login_timestamp;
    while (!_bySchedule.empty() && _bySchedule.begin()->first < sinceLogin)
        loadWithCondition(_bySchedule.extract(_bySchedule.begin()).mapped());
}

void PopupController::loadWithCondition(std::string_view spec) {
    if (TutorialHooks::GetInstance().isActive() || spec.empty())
        return;
    const std::vector<std::string> withCondition = strings::split(spec, "@");
    if (withCondition.size() > 1 && !holds(withCondition[1]))
        return;
    const std::vector<std::string> withParams = strings::split(withCondition[0], "*");
    const std::optional<Value> params = withParams.size() > 1 ? json::decode(withParams[1]) : Value();
    if (!params)
        return log::warning("The parameters of the popup %s are not JSON", withParams[0]);
    if (!withParams.empty() && !withParams[0].empty())
        openByName(withParams[0], *params);
}

bool PopupController::c_has_miniblog() {
    if (!Popup::IsPopupAllowed() || Popup::HigherPriorityExistsForPopup(kMiniBlog) ||
        Popup::SamePriorityExistsForPopup(kMiniBlog) || Runtime::get<MiniBlog>().postsShown >= kMaxMiniBlogPosts ||
        Runtime::get<MiniBlog>().postHeld)
        return false;
    NetController::GetInstance().netRequest({
        .controller = "blog_user_action",
        .action = "should_user_see_mini_blog",
        .callback = showMiniBlog,
        ._noqueue = true,
    });
    return false;
}

bool PopupController::showCoppa(std::function<void()> callback, bool ignore_attack) {
    if (TutorialHooks::GetInstance().isActive())
        return false;
    const auto user = User::current();
    const bool isNewUser = !user || user->is_over_age().value_or(0) <= 0;
    const bool owesAnswer = isNewUser || user->tou_response_ts().value_or(0) <= 0;
    if (!owesAnswer || getInstance().launch_count() < kFirstCoppaLaunch || (!ignore_attack && isCityUnderAttack()))
        return false;
    Popup::CloseAll();
    const Value params = {{"new_user", isNewUser}, {"callback", functionOrAbsent(std::move(callback))}};
    return PageView::LoadModal("coppa_popup_v2", params)->hasImpl();
}

} // namespace veldrane
