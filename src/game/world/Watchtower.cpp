/*
 * Turns the synced watchtower alerts into texts, sorted march keys and one on-screen warning
 * document. The free functions share a single Display from Runtime, which holds whether the
 * warning is allowed, whether it is alarmed, and the open document. Public calls and the alert
 * listener change those flags and then go through refresh, which compares them with the current
 * city's alerts and opens, updates or closes the document; hide closes it directly. Register must
 * run before alert changes can reach the display by themselves.
 */
#include "game/world/Watchtower.h"

#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/Subtree.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/world/WorldUtils.h"
#include "platform/rml/Document.h"

#include "base/Sort.h"

#include <algorithm>
#include <limits>

namespace veldrane {

std::string WatchtowerAlert::marchKey() const {
    std::vector<std::string> parts = _unpackKey(key());
    if (parts.empty())
        return {};
    parts.erase(parts.begin());
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : ".") + part;
    return joined;
}

std::vector<Fields> WatchtowerAlert::getAllOwnedTileMetadata() const {
    return rows("owned_tiles"_k);
}

std::string WatchtowerAlert::getTargetName(const Fields& target) const {
    // The unknown type is tested first, so a target marked unknown stays unnamed even if the
    // record carries a name or a place.
    if (target.integer("target_type"_k) == Watchtower::TARGET_UNKNOWN)
        return localize("watchtower_unknown_target");
    if (const std::optional<std::string> name = target.nonEmptyText("target_name"_k))
        return *name;
    // The target's place is stored under names with a "target_" prefix. It is repacked under the
    // plain names, the same ones that TileLocation::From reads.
    return WorldUtils::getCoordinateStringByTile(Fields(Value{{"province_id", target.field("target_province_id"_k)},
                                                              {"chunk_id", target.field("target_chunk_id"_k)},
                                                              {"tile_id", target.field("target_tile_id"_k)}}));
}

std::string WatchtowerAlert::_getWatchtowerAlertImage(const Fields& target) const {
    // A type outside the listed ones gets the same icon as an unknown target, so a new target type
    // still has a picture.
    switch (target.integer("target_type"_k)) {
    case Watchtower::TARGET_CITY: return "icon_watchtower_city.svg";
    case Watchtower::TARGET_TILE: return "icon_watchtower_tile.svg";
    default: return "icon_watchtower_unknown.svg";
    }
}

namespace Watchtower {

namespace {

/// The warning on screen, and whether a scene allows it.
struct Display {
    bool allowed = false;
    bool alarmed = false;
    Ref<rml::Document> document;
    Connection alertsChanged;
};

Display& display() {
    return Runtime::get<Display>();
}

// An alert without an arrival time counts as infinitely far off, so it sorts behind those with a
// known time.
double arrivalOf(const WatchtowerAlert& alert) {
    return alert.dest_time().value_or(std::numeric_limits<double>::infinity());
}

// Gives 0 when there is no current city; callers then look for alerts under city id 0.
int currentCityId() {
    const Ref<City> city = City::current();
    return city ? city->id() : 0;
}

void closeDocument() {
    Display& shown = display();
    if (shown.document)
        shown.document->Close();
    // Clearing the reference is what lets the next refresh load a new document, since refresh
    // loads only when none is held.
    shown.document = {};
}

/// Loads the warning while a scene allows it and the current city has alerts, and closes it otherwise.
void refresh() {
    Display& shown = display();
    const std::vector<std::string> keys = AlertKeysForCity(currentCityId());
    if (!shown.allowed || keys.empty()) {
        closeDocument();
        return;
    }
    if (!shown.document) {
        shown.document = SceneManager::GetInstance().getUIContext().loadDocument(kAlertDocument);
        // After a failed load the reference stays empty, so the next refresh tries again.
        if (!shown.document)
            return;
        // The click handler is attached only just after loading; later refreshes reuse the
        // document and must not add it again.
        Subtree(shown.document).onClick("alert_btn", [] { BuildingDocuments::TryShow(Building::kWatchtowerUid); });
        shown.document->Show();
    }
    const Subtree warning(shown.document);
    warning.setText("alert_count", static_cast<int>(keys.size()));
    warning.setClass("", "alarm", shown.alarmed);
}

} // namespace

// Builds a new nested map on each call, so changes to the result do not touch the records. A city
// without alerts has no entry.
std::map<int, std::map<std::string, Ref<WatchtowerAlert>>> alerts() {
    std::map<int, std::map<std::string, Ref<WatchtowerAlert>>> byCity;
    for (const Ref<WatchtowerAlert>& alert : WatchtowerAlert::GetAll())
        byCity[alert->city_id()][alert->marchKey()] = alert;
    return byCity;
}

Ref<WatchtowerAlert> AlertOf(int cityId, const std::string& marchKey) {
    return WatchtowerAlert::Get(SyncedData::MakeKey(cityId) + "." + marchKey);
}

std::vector<std::string> AlertKeysForCity(int cityId) {
    std::vector<Ref<WatchtowerAlert>> ofCity;
    for (const Ref<WatchtowerAlert>& alert : WatchtowerAlert::GetAll()) {
        if (alert->city_id() == cityId)
            ofCity.push_back(alert);
    }
    // The stable sort keeps alerts with equal arrival, including those with no time at all, in the
    // order GetAll gave them. Arrivals of 50, none and 20 come out as 20, 50, none.
    stableSort(ofCity, [](const Ref<WatchtowerAlert>& a, const Ref<WatchtowerAlert>& b) {
        return arrivalOf(*a) < arrivalOf(*b);
    });
    std::vector<std::string> keys;
    for (const Ref<WatchtowerAlert>& alert : ofCity)
        keys.push_back(alert->marchKey());
    return keys;
}

Ref<SyncedData> PriorityMarchForCity(int cityId) {
    const std::vector<std::string> keys = AlertKeysForCity(cityId);
    return keys.empty() ? Ref<SyncedData>() : Ref<SyncedData>(AlertOf(cityId, keys.front()));
}

// The benefit number is itself the level needed: MARCH_SPEED is 7, so level 7 passes and level 6
// does not. Without a current city the answer is no.
bool IsUnlockedBy(int benefit) {
    const Ref<City> city = City::current();
    return city && city->highestLevelForBuilding(Building::kWatchtowerUid) >= benefit;
}

void show() {
    display().allowed = true;
    refresh();
}

// Can grant permission but never take it away: with `force` false an already allowed warning stays
// allowed, and a forbidden one stays hidden. Only hide clears the flag.
void show(bool force) {
    display().allowed = display().allowed || force;
    refresh();
}

void hide() {
    display().allowed = false;
    closeDocument();
}

// Only an attack raises the alarm. Another kind, such as a scout, leaves the flag as it was, so it
// cannot silence an attack already under way.
void StartEffectsForMarch(int kind) {
    display().alarmed = display().alarmed || kind == ATTACK_MARCH;
    refresh();
}

void ClearEffects() {
    display().alarmed = false;
    refresh();
}

void ChangeWatchtower() {
    refresh();
}

void Register() {
    WatchtowerAlert::_subclass("Watchtower");
    display().alertsChanged = WatchtowerAlert::_addClassListener([] {
        // A new attack sounds the alarm; the alarm ends with the last alert.
        const std::vector<std::string> keys = AlertKeysForCity(currentCityId());
        if (keys.empty())
            display().alarmed = false;
        // The alarm depends on the alerts of the current city alone. An attack alert still present
        // raises it again at the next change, even after ClearEffects.
        for (const std::string& key : keys) {
            const Ref<WatchtowerAlert> alert = AlertOf(currentCityId(), key);
            if (alert && alert->march_type() == "attack")
                display().alarmed = true;
        }
        refresh();
    });
}

} // namespace Watchtower

} // namespace veldrane
