/*
 * Keeps the player's alliance record up to date and tells the screens of changes by notifications.
 * Real-time events enter through `processRTE`, which finds the handler in a table. Full records go
 * through `setAlliance`, which carries the help lists over, and `syncHelps` fetches those lists
 * anew. Badge counts are put together from the record, `shared_counts` and the personal counts,
 * and go out through `updateNavBadge`. The help-currency check runs apart from this, on a timer
 * that `initHelpCurrencyTimer` starts and `clear` stops.
 */
#include "game/alliance/AllianceController.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedClass.h"
#include "framework/data/SyncedData.h"
#include "framework/diagnostics/Metrics.h"
#include "framework/engine/GameTimer.h"
#include "framework/engine/Localizator.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceControllerLoyaltyAdapter.h"
#include "game/alliance/AllianceEvents.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/app/Globals.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/empire/BadgeCounts.h"
#include "game/hud/PopupHelper.h"
#include "game/modes/caves/entry/PrizeCaveHotKey.h"
#include "game/store/GoldStoreScene.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

#include <fmt/core.h>

#include <utility>

namespace veldrane {

namespace {

// Added to the timestamp of the `HelpCurrencyTime` record to get the time of the next check: 1000
// gives 87400.
constexpr double kHelpCurrencyTimeSpan = 86400;

void post(std::string_view name, const Value& values = {}) {
    ZRNotificationCenter::GetInstance().post(name, values);
}

// A missing key counts as 0, and looking it up adds no entry to the map.
double countOf(const CountMap& counts, std::string_view key) {
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

double sharedOf(const std::map<std::string, double, std::less<>>& counts, std::string_view key) {
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

// Covers a payload that is no table as well as a table without fields, so a join, creation or sync
// without data cannot replace the record.
bool isEmptyPayload(const Value& payload) {
    return !payload.isTable() || payload.empty();
}

// The help lists are maps keyed by help id, so their size is found by walking the fields.
std::size_t fieldCount(const Value& table) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& field : table.fields())
        ++count;
    return count;
}

// May give null, which the callers check before they add a listener or read a record.
SyncedClass* syncedClass(std::string_view name) {
    return SyncedData::FindClass(name);
}

} // namespace

// Connects the controller to its sources: real-time events, synced classes and app notifications.
// A synced class that cannot be found is skipped, and its changes then refresh nothing.
AllianceController::AllianceController() {
    for (const std::string_view event : AllianceEvent::kAll)
        _observers += RTE::addObserver(
            std::string(event), [this](const std::string& name, const Value& payload) { processRTE(name, payload); });
    // Takes nothing from its source and counts afresh, so one handler can serve classes and
    // notifications alike.
    const auto refresh = [this] { handleBadgeCountUpdate(); };
    for (const std::string_view name : {"BadgeCounts", "AllianceResearch", "AllianceTerritoryBuilding", "CityBuff"})
        if (SyncedClass* records = syncedClass(name))
            _observers += records->_addClassListener(refresh);
    auto& notifications = ZRNotificationCenter::GetInstance();
    _observers += notifications.addObserver("AllianceWarBegan", std::function<void()>(refresh));
    _observers += notifications.addObserver("AllianceWarEnded", std::function<void()>(refresh));
    if (SyncedClass* stats = syncedClass("AllianceStats"))
        _observers += stats->_addListener(
            [](const SyncedClass::Notice& notice) { handleAllianceStatsUpdate(notice.key, notice.record); });
    // The record may have changed while the app was in the background, so it is asked for again,
    // without a spinner.
    _observers += notifications.addObserver(platform::notifications::kApplicationForeground, [this] { sync(false); });
    // The help-currency period is known once its record has arrived.
    if (SyncedClass* period = syncedClass("HelpCurrencyTime")) {
        if (period->count() > 0)
            initHelpCurrencyTimer();
        else
            _observers += period->_addClassListener([this] {
                // The class listener stays connected, so the flag keeps later notices from setting
                // up a second timer. After `clear` the flag is down, and the next notice sets the
                // timer up again.
                if (!listener_added)
                    initHelpCurrencyTimer();
            });
    }
}

void AllianceController::init() {
    loyalty_adapter = std::make_unique<AllianceControllerLoyaltyAdapter>();
}

// Defined here, where the adapter's header is included, because destroying the adapter needs its
// full type.
AllianceController::~AllianceController() = default;

// A const method can give a mutable reference here because the record belongs to `SharedAlliance`,
// not to the controller.
Value& AllianceController::g_alliance() const {
    return SharedAlliance::GetInstance().g_alliance;
}

// The record

bool AllianceController::hasAlliance() const {
    // A nonzero id is what counts as having an alliance. The accessors that ask here give 0, an
    // empty text or an empty value without one, even if other fields are still filled.
    return g_alliance()["alliance_id"_k].number() != 0;
}

int AllianceController::getAllianceId() const {
    return hasAlliance() ? g_alliance()["alliance_id"_k].integer() : 0;
}

Value AllianceController::getAlliance() const {
    return hasAlliance() ? g_alliance() : Value();
}

Value AllianceController::getAllianceColor() const {
    return hasAlliance() ? g_alliance()["color"_k] : Value();
}

std::string AllianceController::getTag() const {
    return hasAlliance() ? g_alliance()["tag"_k].text() : std::string();
}

std::string AllianceController::genDisplayTag(std::string_view tag) {
    return fmt::format("({})", tag);
}

// The name "Foo" with the tag "ABC" gives "(ABC) Foo"; with an empty tag it stays "Foo".
std::string AllianceController::genDisplayName(std::string_view name, std::string_view tag) {
    return tag.empty() ? std::string(name) : genDisplayTag(tag) + " " + std::string(name);
}

int AllianceController::getMemberRank() const {
    return g_alliance()["member_rank"_k].integer();
}

// Keeps a missing rank apart from a rank number, for callers that have to tell the two apart.
std::optional<int> AllianceController::memberRank() const {
    return g_alliance()["member_rank"_k].optionalInteger();
}

// Builds a new list from the record at each call, so it must be asked for again after a wonder
// event.
std::vector<OwnedWonder> AllianceController::wonders_owned() const {
    std::vector<OwnedWonder> wonders;
    for (const Value& entry : g_alliance()["wonders_owned"_k].items())
        wonders.push_back({.province_id = entry["province_id"_k].integer(),
                           .protection_end_time = entry["protection_end_time"_k].optionalNumber()});
    return wonders;
}

std::vector<OwnedCapital> AllianceController::capitals_owned() const {
    std::vector<OwnedCapital> capitals;
    for (const Value& entry : g_alliance()["capitals_owned"_k].items())
        capitals.push_back({.ruin_name = entry["ruin_name"_k].text(), .province_id = entry["province_id"_k].integer()});
    return capitals;
}

// The text is empty in three cases: a title id of 0, no `WonderBuff` class, and no entry for the
// id.
std::string AllianceController::getLocalizedTitleFromId(int wonderTitleId) const {
    if (wonderTitleId == 0)
        return {};
    const StaticClass* titles = StaticData::FindClass("WonderBuff");
    const StaticData* title = titles ? titles->Get(wonderTitleId) : nullptr;
    return title ? localize(title->text("rank_title"_k)) : std::string();
}

void AllianceController::localizePremadeOwner() {
    // The owner name of a premade alliance is a text key, and the translation takes its place in
    // the record. So this has to run once after a new name arrives, and not again on the
    // translated text.
    if (g_alliance()["is_premade"_k].truthy() && g_alliance()["owner_name"_k].isText())
        g_alliance().set("owner_name"_k, localize(g_alliance()["owner_name"_k]));
}

void AllianceController::setAlliance(Value record, bool suppressNotification) {
    // The three help fields are read before the record is replaced and put back afterwards. They
    // win over fields of the same name in the new record; fresh ones come in through `syncHelps`.
    const Value userHelps = g_alliance()["user_helps"_k];
    const Value helpRequests = g_alliance()["help_requests"_k];
    const Value currencies = g_alliance()["currencies"_k];
    g_alliance() = record.isTable() ? record : Value::map();
    g_alliance().set("user_helps"_k, userHelps);
    g_alliance().set("help_requests"_k, helpRequests);
    g_alliance().set("currencies"_k, currencies);
    localizePremadeOwner();
    // The handlers in this controller pass true and post their own news later, once the counts and
    // the rest of their state are in place.
    if (!suppressNotification)
        post(kAllianceUpdateNotification);
    // Without an alliance the id is reported as 0, so the metadata does not keep the last one.
    Metrics::RegisterMetadata("alliance_id", std::to_string(getAllianceId()));
}

void AllianceController::clearAlliance() {
    Popup::CloseAll();
    // The keys are collected first, because unsetting fields inside the loop would change the
    // table that it walks.
    std::vector<std::string> fields;
    for (const auto& [key, value] : g_alliance().fields())
        fields.push_back(key);
    for (const std::string& field : fields)
        g_alliance().set(Key(field), {});
    AllianceWarController::GetInstance().clear(true);
    shared_counts.clear();
    // Lets the first record of the next alliance fetch its help lists again; see
    // `handleAllianceMessage`.
    _helpListsAsked = false;
    // Has to follow the emptying of the record and of `shared_counts`. The badge then shows just
    // the personal empire invites.
    updateNavBadge();
    EmpireAllianceGift::ClearAll();
    AllianceGroup::ClearCurrent();
}

void AllianceController::handleAllianceMessage(const Value& data) {
    if (data["shared_counts"_k].isPresent())
        syncSharedCounts(data["shared_counts"_k]);
    setAlliance(data, true);
    // The first record of a session brings no help lists; without them a restart would forget which helps the
    // player has asked for, and offer them again.
    if (hasAlliance() && !g_alliance()["user_helps"_k].isTable() && !std::exchange(_helpListsAsked, true))
        syncHelps();
    // `syncSharedCounts` may have refreshed the badges already, but with the old record in place.
    // Rank and help requests come from the new one, so they are counted again.
    handleBadgeCountUpdate();
    post(kAllianceUpdateNotification);
}

// True means that a request went out, not that it was answered.
bool AllianceController::sync(bool showSpinner) {
    if (!hasAlliance())
        return false;
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "sync_alliance", ._noqueue = !showSpinner});
    return true;
}

void AllianceController::closeAllianceNavScene() {
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    const Ref<rml::Document> bottom = nav ? nav->bottomDocument() : nullptr;
    // The nav scene serves other pages too, so it is touched just when its bottom page is the
    // alliance page.
    if (!bottom || bottom->GetSourceURL() != "alliance.rml")
        return;
    SceneManager& scenes = SceneManager::GetInstance();
    const std::optional<std::string> active = scenes.getActiveSceneName();
    // With the nav or research scene in front, the whole nav scene can close. Under another scene
    // just its documents are closed, and the way back has to be changed as well.
    if (active == UINavScene::GetName() || active == "AllianceResearchScene") {
        nav->closeNavScene();
        return;
    }
    nav->closeAllDocuments();
    // A scene opened over the alliance pages must not return to them now that they are gone.
    const Ref<SceneBase> scene = scenes.getActiveScene();
    if (scene && scene->last_scene == UINavScene::GetName())
        scene->last_scene = "City";
    // The gold store keeps its own note of the scene to return to, apart from `last_scene`, so
    // that is reset too.
    if (active == GoldStoreScene::kName && GoldStoreScene::lastScene() == UINavScene::GetName())
        GoldStoreScene::resetLastScene();
}

double AllianceController::getCreationCost() {
    const std::optional<std::string> freeLevel = SheetConstants::Get("ALLIANCE", "ALLIANCE_FREE_CREATION_SH_LEVEL");
    // If the constant is 10, an empire of level 9 pays the start cost and one of level 10 pays
    // nothing. Without the constant the cost applies at each level.
    const bool belowFree = !freeLevel || Empire::getLevel() < Value(*freeLevel).number();
    return belowFree ? SheetConstants::GetNumber("ALLIANCE", "ALLIANCE_START_COST") : 0;
}

void AllianceController::handleAllianceStatsUpdate(std::string_view key, const SyncedData* record) {
    // `Existing` is asked before `GetInstance`, so a notice that comes while there is no
    // controller ends here.
    if (!Existing() || !record)
        return;
    AllianceController& controller = GetInstance();
    // The key is an alliance id as text. Stats of another alliance leave the record alone, but the
    // notification below goes out for them too.
    if (controller.hasAlliance() && key == std::to_string(controller.getAllianceId())) {
        controller.g_alliance().set("power"_k, record->field("power"_k));
        controller.g_alliance().set("vassal_owned"_k, record->field("vassal_owned"_k));
    }
    post(kAllianceUpdateNotification);
}

// Badges

void AllianceController::syncSharedCounts(const Value& counts) {
    if (!counts.isTable())
        return;
    // Merges into the known counts instead of replacing them: {a: 3, b: 1} with the message {b: 2}
    // becomes {a: 3, b: 2}. A key whose value is no number is removed and from then on counts as
    // 0.
    for (const auto& [key, value] : counts.fields()) {
        if (const std::optional<double> number = value.optionalNumber())
            shared_counts[key] = *number;
        else
            shared_counts.erase(key);
    }
    handleBadgeCountUpdate();
}

AllianceBadgeCounts AllianceController::getBadgeCounts() const {
    // Until the first badge record has arrived, the personal counts are 0.
    const CountMap personal = BadgeCounts::Class().count() > 0 ? BadgeCounts::GetAllBadgeCounts() : CountMap();
    const auto& shared = GetInstance().shared_counts;
    AllianceBadgeCounts counts{
        .comment_count = countOf(personal, AllianceBadge::COMMENT),
        .gift_count = countOf(personal, AllianceBadge::GIFT),
        .group_gift_count = countOf(personal, AllianceBadge::GROUP_GIFT),
        .invite_count = sharedOf(shared, AllianceBadge::ALLIANCE_INVITE),
        .war_attack = sharedOf(shared, AllianceBadge::WAR_RALLY),
        .war_defense = sharedOf(shared, AllianceBadge::WAR_DEFENSE),
        .group_war_attack = sharedOf(shared, AllianceBadge::WAR_RALLY_GROUP),
        .group_war_defense = sharedOf(shared, AllianceBadge::WAR_DEFENSE_GROUP),
        .help_count = static_cast<double>(fieldCount(g_alliance()["help_requests"_k])),
        .empire_invite = countOf(personal, AllianceBadge::EMPIRE_INVITE),
    };
    // While the feature is off these two stay empty instead of 0, so a reader can tell "not
    // available" from "nothing new".
    if (GameFeatureProvince::isActive("AllianceTerritoryFeature")) {
        counts.research_count = AllianceResearchUtils::getBadgeCount();
        counts.territory_count = AllianceTerritoryBuilding::getBadgeCount();
    }
    // Empire invites are left out, and `updateNavBadge` adds them where they are to be shown. With
    // 2 gifts, 3 group gifts and 1 help request, `total` is 6 and `alliance_total` is 3.
    counts.total = counts.comment_count + counts.gift_count + counts.group_gift_count + counts.invite_count +
                   counts.war_attack + counts.war_defense + counts.group_war_attack + counts.group_war_defense +
                   counts.help_count + counts.research_count.value_or(0) + counts.territory_count.value_or(0);
    counts.alliance_total = counts.total - counts.group_gift_count - counts.group_war_attack - counts.group_war_defense;
    return counts;
}

void AllianceController::updateNavBadge() {
    // No badge goes out until the player's empire is there.
    if (!Empire::current())
        return;
    const AllianceBadgeCounts counts = getBadgeCounts();
    double left = 0;
    double right = counts.empire_invite;
    if (hasAlliance()) {
        double total = counts.total;
        // A member whose rank is too low to manage invites does not get them counted in the badge.
        if (getMemberRank() < AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_MANAGE_INVITES))
            total -= counts.invite_count;
        // Gifts count on both sides: 2 gifts and 1 comment, with nothing else open, give 2 on the
        // left and 3 on the right.
        left = counts.gift_count + counts.group_gift_count;
        // The feature has to be on and the player's block option off; otherwise a member sees no
        // empire invites in the badge.
        const bool invitesShown = GameFeatureProvince::isActive("AllianceMemberSearchAndJoinFeature") &&
                                  !GameSettings::IsBinaryOptionOn("block_alliance_invite_noti");
        right = total + (invitesShown ? counts.empire_invite : 0);
    }
    post(kAllianceBadgesNotification, {{"left_count", left}, {"right_count", right}});
}

void AllianceController::handleBadgeCountUpdate() {
    if (!Existing())
        return;
    updateNavBadge();
    post(kBadgeCountUpdateNotification);
}

// Real-time events

void AllianceController::processRTE(std::string_view event, const Value& payload) {
    using namespace AllianceEvent;
    using Handler = void (AllianceController::*)(const Value&);
    // An event without a row here is ignored. The constructor subscribes to the names in
    // `AllianceEvent::kAll`, so a new event needs an entry in both places.
    static constexpr std::pair<std::string_view, Handler> kHandlers[] = {
        {Update, &AllianceController::processAllianceUpdate},
        {AdminUpdate, &AllianceController::processAllianceAdminUpdate},
        {MemberUpdate, &AllianceController::processAllianceMemberUpdate},
        {Joined, &AllianceController::processAllianceJoined},
        {Left, &AllianceController::processAllianceLeft},
        {Created, &AllianceController::processAllianceCreated},
        {Disbanded, &AllianceController::processAllianceDisbanded},
        {Kicked, &AllianceController::processAllianceUserKicked},
        {ReceivedOwnership, &AllianceController::processAllianceUserReceivedOwnership},
        {ReceivedKingship, &AllianceController::processAllianceUserReceivedKingship},
        {Promoted, &AllianceController::processAllianceUserPromoted},
        {Demoted, &AllianceController::processAllianceUserDemoted},
        {WonderAddNew, &AllianceController::processAllianceAddWonderNew},
        {WonderRemoveNew, &AllianceController::processAllianceRemoveWonderNew},
        {WonderProtectionChangedNew, &AllianceController::processAllianceWonderProtectionChangedNew},
        {AllianceLoyaltyChatUpdated, &AllianceController::processAllianceLoyaltyChat},
        {Sync, &AllianceController::processAllianceSync},
        {HelpRequested, &AllianceController::processAllianceHelpRequestEvent},
        {HelpOwnerRequestHelp, &AllianceController::processAllianceHelpOwnerRequestEvent},
        {HelpFinished, &AllianceController::processAllianceHelpFinishedEvent},
        {HelpOwnerFinished, &AllianceController::processAllianceHelpOwnerFinishedEvent},
        {Helped, &AllianceController::processAllianceHelpedEvent},
    };
    for (const auto& [name, handler] : kHandlers)
        if (name == event)
            return (this->*handler)(payload);
}

void AllianceController::processAllianceUpdate(const Value& payload) {
    if (!payload.isTable())
        return;
    // News of an alliance that is not the player's: the server is asked to stop sending it, and
    // the record stays as it is. A payload without an id is taken as news of the player's own
    // alliance.
    if (payload["alliance_id"_k].isPresent() &&
        payload["alliance_id"_k].number() != g_alliance()["alliance_id"_k].number()) {
        NetController::GetInstance().netRequest({.controller = "empire",
                                                 .action = "unsubscribe_from_alliance",
                                                 .params = {{"alliance_id", payload["alliance_id"_k]}},
                                                 ._noqueue = true,
                                                 ._quietreq = true});
        return;
    }
    bool ownerChanged = false;
    for (const auto& [key, value] : payload.fields()) {
        if (key == "alliance_id")
            continue;
        // Compared before `set` below overwrites the old level. A step from 4 to 5 shows the
        // toast; a first level, an unchanged one or a lower one does not.
        if (key == "gift_level" && g_alliance()["gift_level"_k].isPresent() &&
            g_alliance()["gift_level"_k].number() < value.number())
            Toasts::pushToast("giftlevel_level_up_title", localize("giftlevel_level_up_message"),
                              "gift_levelup_icon.png");
        if (key == "owner_name")
            ownerChanged = true;
        g_alliance().set(key, value);
    }
    // Waits for the end of the loop, because `is_premade` may stand after the name in the same
    // payload.
    if (ownerChanged)
        localizePremadeOwner();
    post(kAllianceUpdateNotification, payload);
}

void AllianceController::processAllianceAdminUpdate(const Value& payload) {
    // Just the shared counts are merged here. The other fields go to the listeners with the
    // payload and are not written to the record.
    if (payload["shared_counts"_k].isPresent())
        syncSharedCounts(payload["shared_counts"_k]);
    post(kAllianceAdminUpdateNotification, payload);
}

void AllianceController::processAllianceMemberUpdate(const Value& payload) {
    if (payload["shared_counts"_k].isPresent())
        syncSharedCounts(payload["shared_counts"_k]);
    post(kAllianceMemberUpdateNotification, payload);
}

void AllianceController::processAllianceJoined(const Value& payload) {
    if (isEmptyPayload(payload))
        return;
    // The welcome answers the player's own join where it was made; one that an approval brings later, while the
    // player reads an unrelated page, waits until the pages have gone.
    const bool asked = NetController::GetInstance().awaitsAnswer();
    // `asked` is read before this point, since the request that `syncHelps` sends could itself
    // count as one that awaits its answer.
    setAlliance(payload, true);
    syncHelps();
    // Built after `setAlliance`, because the name is read from the new record.
    const std::string message = localize("alliancemanagenoalliance_joined", {{"name", g_alliance()["name"_k]}});
    const std::string title = localize("popup_title_success");
    std::string message2;
    // Just the first alliance brings the second message; otherwise `message2` stays empty.
    const bool first = payload["first_alliance"_k].integer() == 1;
    if (first) {
        message2 = localize("alliancemanagenoalliance_joined_gold");
        if (GameFeatureProvince::isActive("PrizeCaveHotKeyInAllianceFeature"))
            PrizeCaveHotKey::show();
    }
    const Value params{{"message", message},
                       {"message2", message2},
                       {"first_alliance", payload["first_alliance"_k]},
                       {"title", title}};
    // Captures the parameters by value, since `showOutsidePages` may run it after this handler has
    // returned.
    const auto welcome = [params] { return Popup::LoadModal("joined_alliance_popup.rml", params); };
    Ref<rml::Document> popup;
    // `skip_show_join_leave` holds back the welcome in both its forms, at once and later, but not
    // the notification.
    if (!skip_show_join_leave && asked)
        popup = welcome();
    post(kAllianceJoinedNotification, payload);
    // What the news of the join opened goes behind the welcome.
    if (popup)
        popup->PullToFront();
    else if (!skip_show_join_leave && !asked)
        PopupHelper::showOutsidePages([welcome] {
            if (const Ref<rml::Document> held = welcome())
                held->PullToFront();
        });
}

void AllianceController::processAllianceLeft(const Value& payload) {
    if (!payload.isTable())
        return;
    // Closes the open popups as well, so the message about leaving has to be loaded after it.
    clearAlliance();
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    // Just a nav scene in front is closed, and not while it shows the invite page
    // `invite_realm.rml`.
    if (nav && SceneManager::GetInstance().getActiveSceneName() == UINavScene::GetName() &&
        nav->getCurrentDocumentName() != "invite_realm.rml")
        nav->closeNavScene();
    if (!skip_show_join_leave)
        Popup::LoadModal("alliance_btnone_popup.rml", {{"title", localize("popup_title_success")},
                                                       {"content", localize("alliancemanagealliance_left")}});
    post(kAllianceLeftNotification, payload);
}

void AllianceController::processAllianceCreated(const Value& payload) {
    if (isEmptyPayload(payload))
        return;
    // The record is in place before the news goes out, so listeners find the new alliance. The
    // help lists follow later, with the reply to `syncHelps`.
    setAlliance(payload, true);
    syncHelps();
    post(kAllianceCreatedNotification, payload);
}

void AllianceController::processAllianceDisbanded(const Value& payload) {
    // The payload is not checked first: the alliance is gone even if the event brings no data. The
    // popup comes last, because `clearAlliance` closes the open ones.
    clearAlliance();
    post(kAllianceDisbandedNotification, payload);
    closeAllianceNavScene();
    Popup::LoadModal("alliance_btnone_popup.rml", {{"title", localize("alliancecontrollerclient_disbanded_title")},
                                                   {"content", localize("alliancecontrollerclient_disbanded")}});
}

void AllianceController::processAllianceUserKicked(const Value& payload) {
    // Clears without a look at the payload, as for a disbanded alliance, and before the popup is
    // loaded.
    clearAlliance();
    closeAllianceNavScene();
    Popup::LoadModal("alliance_btnone_popup.rml",
                     {{"title", localize("alliance_error")}, {"content", localize("alliancecontrollerclient_kicked")}});
    post(kAllianceUserKickedNotification, payload);
}

void AllianceController::processAllianceUserReceivedOwnership(const Value& payload) {
    processRankChange(AllianceEvent::ReceivedOwnership, payload);
}

void AllianceController::processAllianceUserReceivedKingship(const Value& payload) {
    processRankChange(AllianceEvent::ReceivedKingship, payload);
}

void AllianceController::processAllianceUserPromoted(const Value& payload) {
    processRankChange(AllianceEvent::Promoted, payload);
}

void AllianceController::processAllianceUserDemoted(const Value& payload) {
    processRankChange(AllianceEvent::Demoted, payload);
}

// Serves four events from one table. A promotion with a `rank_index` of 4 sets `member_rank` to 4,
// shows the toast with the rank-up icon and posts the promotion notification.
void AllianceController::processRankChange(std::string_view event, const Value& payload) {
    using namespace AllianceEvent;
    if (!payload.isTable())
        return;
    // One row for each event. The title goes to the toast as a key, while the message is
    // translated first.
    struct Change {
        std::string_view event;
        std::string_view title;
        std::string_view message;
        std::string_view image;
        std::string_view notification;
    };
    static constexpr Change kChanges[] = {
        {ReceivedOwnership, "alliancecontroller_received_leadership_title",
         "alliancecontroller_received_leadership_description", "alliance_transfer.png",
         kAllianceUserReceivedOwnershipNotification},
        {ReceivedKingship, "alliancecontroller_received_kingship_title",
         "alliancecontroller_received_kingship_description", "alliance_transfer.png",
         kAllianceUserReceivedKingshipNotification},
        {Promoted, "alliancecontrollerclient_player_promoted_title",
         "alliancecontrollerclient_player_promoted_description", "rank_up_icon.png", kAllianceUserPromotedNotification},
        {Demoted, "alliancecontrollerclient_player_demoted_title",
         "alliancecontrollerclient_player_demoted_description", "rank_down_icon.png", kAllianceUserDemotedNotification},
    };
    for (const Change& change : kChanges) {
        if (change.event != event)
            continue;
        // A new owner gets the highest rank whatever the payload says, and promotions and
        // demotions take theirs from `rank_index`. Kingship leaves the rank as it is.
        if (event == ReceivedOwnership)
            g_alliance().set("member_rank"_k, AllianceRank::getMaxRank());
        else if (event == Promoted || event == Demoted)
            g_alliance().set("member_rank"_k, payload["rank_index"_k]);
        Toasts::pushToast(change.title, localize(change.message), change.image);
        // Has to follow the change of rank: the badge update inside compares the rank to decide
        // whether invites count.
        if ((event == ReceivedOwnership || event == ReceivedKingship) && payload["shared_counts"_k].isPresent())
            syncSharedCounts(payload["shared_counts"_k]);
        post(change.notification, payload);
    }
}

void AllianceController::processAllianceAddWonderNew(const Value& payload) {
    if (isEmptyPayload(payload))
        return;
    Value wonders = g_alliance()["wonders_owned"_k];
    // The first wonder of an alliance may find no list in the record, so one is made and stored
    // before the push.
    if (!wonders.isTable()) {
        wonders = Value::list();
        g_alliance().set("wonders_owned"_k, wonders);
    }
    // Relies on `wonders` sharing its content with the list in the record, as it is not stored
    // again after the push.
    wonders.push(payload);
}

void AllianceController::processAllianceRemoveWonderNew(const Value& payload) {
    // The wonders that stay go into a new list, so nothing is removed from the old one while it is
    // walked. With provinces 3, 7 and 9, an event for 7 leaves 3 and 9.
    Value kept = Value::list();
    if (!isEmptyPayload(payload))
        for (const Value& entry : g_alliance()["wonders_owned"_k].items())
            if (entry["province_id"_k].number() != payload["province_id"_k].number())
                kept.push(entry);
    g_alliance().set("wonders_owned"_k, kept);
}

void AllianceController::processAllianceWonderProtectionChangedNew(const Value& payload) {
    if (!payload.isTable())
        return;
    for (const Value& entry : g_alliance()["wonders_owned"_k].items()) {
        if (entry["province_id"_k].number() != payload["province_id"_k].number())
            continue;
        // The loop gives const entries, so the write goes through a second `Value` made from the
        // entry and relies on both sharing one table.
        Value(entry).set("protection_end_time"_k, payload["protection_end_time"_k]);
        // Posted just when a wonder of that province was found, and the search ends with the
        // first.
        post(kAllianceWonderProtectionNotification);
        return;
    }
}

void AllianceController::processAllianceLoyaltyChat(const Value& payload) {
    if (!payload.isTable())
        return;
    g_alliance().set("last_loyalty_chat_time"_k, payload["last_loyalty_chat_time"_k]);
    g_alliance().set("loyalty_chat_count"_k, payload["loyalty_chat_count"_k]);
}

void AllianceController::processAllianceSync(const Value& payload) {
    if (isEmptyPayload(payload))
        return;
    // The old help lists stay in the record until the reply to `syncHelps` replaces them, so the
    // help count does not drop to 0 meanwhile.
    setAlliance(payload, true);
    syncHelps();
    post(kAllianceSyncNotification, payload);
}

// Helps

void AllianceController::syncHelps(std::function<void(const Value&)> callback) {
    NetController::GetInstance().netRequest(
        {.controller = "alliance",
         .action = "get_alliance_help_list",
         .params = {{"alliance_id", g_alliance()["alliance_id"_k]}},
         .callback = _lifetime.guard([this, callback = std::move(callback)](const Value& reply) {
             const Value userHelps = reply["user_helps"_k];
             const Value helpRequests = reply["help_requests"_k];
             // A missing list becomes an empty map. `handleAllianceMessage` reads a `user_helps`
             // that is no table as lists that are yet to be fetched, and the owner's request event
             // adds its entry just to a table.
             g_alliance().set("user_helps"_k, userHelps.isTable() ? userHelps : Value::map());
             g_alliance().set("help_requests"_k, helpRequests.isTable() ? helpRequests : Value::map());
             g_alliance().set("currencies"_k, reply["currencies"_k]);
             // Needs the new `user_helps`, so it comes after the lists are stored.
             markOwnHelps();
             handleBadgeCountUpdate();
             // Called last, so the callback finds lists, marks and badges up to date.
             if (callback)
                 callback(reply);
         }),
         ._noqueue = true});
}

namespace {

Value helpEntry(const Value& payload) {
    Value entry = Value::map();
    // Copies a fixed set of fields, and the rest of the payload stays out of the record. A field
    // needed later, such as `help_type` when the help ends, has to be listed here.
    for (const Key field : {"description"_k, "help_count"_k, "help_id"_k, "help_max"_k, "help_name"_k, "item_id"_k,
                            "help_type"_k, "rank"_k, "image_index"_k, "adornment_index"_k})
        entry.set(field, payload[field]);
    return entry;
}

void postHelpRequest(const Value& payload, bool own) {
    // The description comes as a text key with its values and is translated here, so listeners get
    // finished text. They tell the player's own request by an `owner` of 1.
    const Value description = payload["description"_k];
    post(g_kAllianceHelpRequestNotification, {{"help_id", payload["help_id"_k].text()},
                                              {"description", localize(description["key"_k], description["dict"_k])},
                                              {"help_name", payload["help_name"_k].text()},
                                              {"rank", payload["rank"_k].integer()},
                                              {"help_count", payload["help_count"_k].integer()},
                                              {"help_max", payload["help_max"_k].integer()},
                                              {"owner", own ? 1 : 0}});
}

} // namespace

void AllianceController::processAllianceHelpRequestEvent(const Value& payload) {
    if (!payload.isTable())
        return;
    Value requests = g_alliance()["help_requests"_k];
    // Before the first reply to `syncHelps` there may be no list, so one is made for this request.
    if (!requests.isTable()) {
        requests = Value::map();
        g_alliance().set("help_requests"_k, requests);
    }
    const std::string id = payload["help_id"_k].text();
    // A repeated event for a known id keeps the stored entry with its count of helps. The
    // notification is still posted.
    if (!requests[Key(id)].isPresent())
        requests.set(Key(id), helpEntry(payload));
    postHelpRequest(payload, false);
    handleBadgeCountUpdate();
}

void AllianceController::processAllianceHelpOwnerRequestEvent(const Value& payload) {
    if (!payload.isTable())
        return;
    Value own = g_alliance()["user_helps"_k];
    const std::string id = payload["help_id"_k].text();
    // No list is made here, unlike for the requests of others: a new table would look like fetched
    // lists to `handleAllianceMessage`, which would then not ask for them.
    if (own.isTable() && !own[Key(id)].isPresent())
        own.set(Key(id), helpEntry(payload));
    if (payload["help_type"_k].isPresent()) {
        // Type and item together form the key under which the city marks a help as asked for.
        const std::string key = AllianceUtils::formatHelpKey(payload["help_type"_k].integer(), payload["item_id"_k]);
        if (const Ref<City> city = City::current())
            city->user_helps[key] = key;
        // Kept by help id even without a city, so that the finish event can find the mark by the
        // id alone.
        _ownHelpKeys[id] = key;
    }
    postHelpRequest(payload, true);
}

void AllianceController::markOwnHelps() {
    // Sets the same marks as the owner's request event, but from the fetched list, so helps asked
    // for in an earlier session are known again. It adds marks and takes none away.
    const Ref<City> city = City::current();
    for (const auto& [id, help] : g_alliance()["user_helps"_k].fields()) {
        // An entry without a type gives no key to mark.
        if (!help.isTable() || !help["help_type"_k].isPresent())
            continue;
        const std::string key = AllianceUtils::formatHelpKey(help["help_type"_k].integer(), help["item_id"_k]);
        if (city)
            city->user_helps[key] = key;
        _ownHelpKeys[std::string(id)] = key;
    }
}

void AllianceController::processAllianceHelpFinishedEvent(const Value& payload) {
    if (!payload.isTable())
        return;
    // The event names either one help in `help_id` or several in `help_ids`; both end up in one
    // list.
    std::vector<std::string> ids;
    if (payload["help_id"_k].isPresent())
        ids.push_back(payload["help_id"_k].text());
    else
        for (const Value& id : payload["help_ids"_k].items())
            ids.push_back(id.text());
    Value requests = g_alliance()["help_requests"_k];
    // An id among the player's own helps is passed over here, since
    // `processAllianceHelpOwnerFinishedEvent` clears those.
    for (const std::string& id : ids)
        if (!g_alliance()["user_helps"_k][Key(id)].isPresent() && requests.isTable())
            requests.set(Key(id), {});
    // The help badge is the number of open requests, so it changes with each one that is removed.
    handleBadgeCountUpdate();
}

void AllianceController::processAllianceHelpOwnerFinishedEvent(const Value& payload) {
    if (!payload.isTable())
        return;
    const std::string helpId = payload["help_id"_k].text();
    const Key id(helpId);
    Value own = g_alliance()["user_helps"_k];
    // Read before the entry is cleared at the end, as it fills in the type and item that the
    // payload may lack.
    const Value entry = own[id];
    // The help is over: the timer may ask again for its next job.
    const Value helpType = payload["help_type"_k].isPresent() ? payload["help_type"_k] : entry["help_type"_k];
    const Value itemId = payload["item_id"_k].isPresent() ? payload["item_id"_k] : entry["item_id"_k];
    std::string key = helpType.isPresent() ? AllianceUtils::formatHelpKey(helpType.integer(), itemId) : "";
    // The key noted when the help was asked for wins over one formed now, so the mark that is
    // erased is the one that was set. The note is dropped with it, as the help is over.
    if (const auto known = _ownHelpKeys.find(helpId); known != _ownHelpKeys.end()) {
        key = known->second;
        _ownHelpKeys.erase(known);
    }
    // If neither the event, the entry nor the note gives a key, the city's marks stay as they are.
    if (const Ref<City> city = City::current(); city && !key.empty())
        city->user_helps.erase(key);
    if (own.isTable())
        own.set(id, {});
}

void AllianceController::processAllianceHelpedEvent(const Value& payload) {
    if (!payload.isTable())
        return;
    // This flag marks the player as the helper for the whole event; without it each entry is
    // checked by its `helper_user_id`.
    const bool isHelper = payload["is_helper"_k].truthy();
    const Ref<Empire> empire = Empire::current();
    const std::int64_t userId = empire ? empire->user_id() : 0;
    Value requests = g_alliance()["help_requests"_k];
    Value own = g_alliance()["user_helps"_k];
    for (const auto& [key, value] : payload["help_data"_k].fields()) {
        // An entry is either a table with a `help_count` or the bare count: {12: {help_count: 3}}
        // and {12: 3} both mean 3 helps for the help 12.
        const Value count = value.isTable() ? value["help_count"_k] : value;
        // The requests of others are tried before the player's own helps, and an id found in
        // neither list changes no count.
        if (requests[key].isTable())
            Value(requests[key]).set("help_count"_k, count);
        else if (own[key].isTable())
            Value(own[key]).set("help_count"_k, count);
        const bool byPlayer = isHelper || (value.isTable() && value["helper_user_id"_k].isPresent() &&
                                           value["helper_user_id"_k].integer64() == userId);
        // A request that the player has helped with leaves the list, so 5 open requests become 4
        // in the badge. With another helper it stays and just shows the new count.
        if (requests[key].isPresent() && byPlayer)
            requests.set(key, {});
    }
    handleBadgeCountUpdate();
}

// Help-currency period

void AllianceController::initHelpCurrencyTimer() {
    SyncedClass* period = syncedClass("HelpCurrencyTime");
    // A second call changes nothing until `clear` has taken the flag down, so there is one timer
    // and one set of listeners.
    if (!period || listener_added)
        return;
    const Ref<SyncedData> record = period->Get();
    check_time = record ? record->number("timestamp"_k) : 0;
    gen_timer = GameTimer::scheduleTimer(check_time + kHelpCurrencyTimeSpan);
    // When the time is up the server is asked to check the period. The timer gets its next time
    // from `onHelpCurrencyTime`, which the listener below calls when the record changes.
    _helpCurrencyObservers += gen_timer->addListener(_lifetime.guard([] {
        NetController::GetInstance().netRequest(
            {.controller = "alliance", .action = "check_help_currency_time", ._noqueue = true});
    }));
    _helpCurrencyObservers += period->_addClassListener([this] { onHelpCurrencyTime(); });
    listener_added = true;
}

void AllianceController::onHelpCurrencyTime() {
    const SyncedClass* period = syncedClass("HelpCurrencyTime");
    const Ref<SyncedData> record = period ? period->Get() : nullptr;
    gen_time = record ? record->number("timestamp"_k) : 0;
    // Moves the existing timer instead of making another, so the listener added to it in
    // `initHelpCurrencyTimer` stays in use.
    if (gen_timer)
        gen_timer->schedule(gen_time + kHelpCurrencyTimeSpan);
}

void AllianceController::clear() {
    // Undoes just the help-currency part and does nothing if that was not set up. The alliance
    // record is emptied by `clearAlliance`.
    if (!listener_added)
        return;
    _helpCurrencyObservers.clear();
    if (gen_timer)
        gen_timer->cancel();
    gen_timer = nullptr;
    // Allows `initHelpCurrencyTimer` to set up the timer and its listeners anew.
    listener_added = false;
}

} // namespace veldrane
