/*
 * Decides which event icon the HUD may show and what a tap on it opens. `GetEventIcon` walks the
 * caller's list of kinds and asks `check` about each; a check answers with an icon record or an
 * absent value, which means "try the next kind". Three checks depend on the visible events passed
 * in, while the wonder and treasure kingdom checks ask `ProvinceSource` instead. Nothing is opened
 * during the choice: the record carries a function that does so later.
 */
#include "game/events/GameEventsIconUtil.h"

#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/hud/UINavMenu.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceSource.h"

namespace veldrane::GameEventsIconUtil {
namespace {

Value openModal(std::string_view document, Value params = Value::map()) {
    // The name is copied into a string of its own because a view could dangle by the time the
    // function is called.
    return Value::function([document = std::string(document), params] { Popup::LoadModal(document, params); });
}

Value iconRecord(std::string_view document, Value open) {
    return {{"doc_name", document}, {"open_func", std::move(open)}};
}

bool isListed(std::string_view constant, std::string_view category) {
    const std::string listed = SheetConstants::Get("EVENT"_k, Key(constant), "");
    // Only the sheet's entry is lowered, so `category` must arrive in lower case; "GuildKillEvent"
    // in the sheet then matches "guildkillevent".
    for (const std::string& entry : strings::split(listed, ","))
        if (!entry.empty() && strings::lower(entry) == category)
            return true;
    return false;
}

/// The crystal and kill icons show only for the categories that the sheet names, and only with their feature.
bool passesIconGate(std::string_view category) {
    if (!GameFeatureProvince::isActive("KillCrystalEventIconFeature"))
        return false;
    // Either list is enough for either icon: a crystal category named only under the kill constant
    // passes as well.
    return isListed(KillEventButtonCategories, category) || isListed(CrystalEventButtonCategories, category);
}

std::string categoryOf(const Value& event) {
    // An event of neither type gives an empty category, which `hasCategoryEvent` skips.
    if (const Ref<GameEvents> first = event.as<GameEvents>())
        return strings::lower(first->text("category"_k));
    if (const Ref<GameEventSolo> solo = event.as<GameEventSolo>())
        return solo->category();
    return {};
}

bool hasCategoryEvent(const Params& params, std::string_view wanted) {
    for (const Value& event : params.visibleEvents.items()) {
        const std::string category = categoryOf(event);
        if (!category.empty() && category == wanted && passesIconGate(category))
            return true;
    }
    return false;
}

Value checkKvk(const Params& params) {
    // Two conditions have to hold: the caller passed at least one visible event, of whatever type,
    // and a province event is active.
    if (params.visibleEvents.empty() || !GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince))
        return {};
    return iconRecord(KvkEventIcon, openModal("gameeventsv2_kvk_info_popup.rml"));
}

Value checkCrystal(const Params& params) {
    if (params.visibleEvents.empty() || !hasCategoryEvent(params, CrystalCaptureEventName))
        return {};
    return iconRecord(CrystalFightIcon, Value::function([] { OpenCrystalMap(); }));
}

Value checkKill(const Params& params) {
    if (params.visibleEvents.empty() || !hasCategoryEvent(params, GuildKillEventName))
        return {};
    return iconRecord(KillEventIcon, openModal("gameeventsv2_kill_event_popup.rml"));
}

Value checkRegionalSuperWonder(const Params&) {
    // Looks at the province alone, so this icon can win even with an empty event list.
    const Ref<Province> wonder = ProvinceSource::RegionalSuperWonder(ProvinceSource::CurrentIsolation());
    if (!wonder || !wonder->hasContentionStarted())
        return {};
    return iconRecord(RSWEventIcon, openModal("gameeventsv2_rsw_info_popup.rml",
                                              {{"event_icon_category", RSWEventButtonCategories}}));
}

Value checkTreasureKingdom(const Params&) {
    const Ref<Province> kingdom = ProvinceSource::TreasureKingdom(ProvinceSource::CurrentIsolation());
    if (!kingdom)
        return {};
    Value icon =
        iconRecord(TKEventIcon, openModal("gameeventsv2_rsw_info_popup.rml", {{"event_icon_category", TKEventName}}));
    // Added after the common record is built, as only this kind's icon carries a wonder name.
    icon.set("wonder_name_id"_k, kingdom->field("wonder_name_id"_k));
    return icon;
}

Value check(int kind, const Params& params) {
    switch (kind) {
    case kEventKVK: return checkKvk(params);
    case kEventCrystal: return checkCrystal(params);
    case kEventKill: return checkKill(params);
    case kEventRegionalSuperWonder: return checkRegionalSuperWonder(params);
    case kEventTreasureKingdom: return checkTreasureKingdom(params);
    // An unknown kind counts as not qualifying, so a stray number in a priority list is passed
    // over.
    default: return {};
    }
}

} // namespace

Value GetEventIcon(std::span<const int> kinds, const Params& params) {
    // The order of `kinds` is the priority. With {4, 1, 5, 2, 3}, no wonder in contention and a
    // province event active, 4 comes back absent, 1 wins, and 5, 2 and 3 are never checked.
    for (const int kind : kinds) {
        if (Value icon = check(kind, params); icon.isPresent())
            return icon;
    }
    return {};
}

bool IsEventIcon(std::string_view documentName) {
    // Compares the ending because callers pass a source URL, which may have a path before the
    // document name. A new kind's document must be added to this list, or `ShowGameEventIcons`
    // will not clear its icon once the event ends.
    for (const std::string_view icon : {KvkEventIcon, CrystalFightIcon, KillEventIcon, RSWEventIcon, TKEventIcon})
        if (documentName.ends_with(icon))
            return true;
    return false;
}

void OpenCrystalMap() {
    const Ref<Empire> empire = Empire::current();
    const Ref<City> city = City::current();
    // Zero stands for "no province known". An empire with home 12 wins over a city in 7; the
    // city's province is used only when the empire is missing or reports 0.
    int provinceId = empire ? empire->home_province_id() : 0;
    if (provinceId == 0 && city)
        provinceId = city->province_id();
    const Ref<Province> province = Province::getProvinceInfo(provinceId);
    // Without a province there is no wonder to centre on, so the plain world view opens instead.
    if (!province) {
        UINavMenu::GetInstance().loadWorldScene();
        return;
    }
    WorldScene::OpenTo({provinceId, province->wonder_chunk_id(), province->wonder_tile_id()});
    if (const Ref<WorldScene> scene = WorldScene::GetInstance())
        scene->updateMarchingArmyOverlay();
}

} // namespace veldrane::GameEventsIconUtil
