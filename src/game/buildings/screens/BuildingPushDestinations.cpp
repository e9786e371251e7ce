/*
 * Opens building pages from push notes. Register() binds a destination name to each handler, and a
 * handler gathers the page's data, opens it and reports whether it could. The embassy and
 * graveyard handlers put the page data together themselves, the watchtower takes it from the city
 * named in the note, and the last two leave everything to BuildingDocuments.
 */
#include "game/buildings/screens/BuildingPushDestinations.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"

namespace veldrane::BuildingPushDestinations {

namespace {

bool handleEmbassy(std::string_view, const Value&) {
    // No current city is treated like a city without an embassy: the list is empty and the handler
    // gives false.
    const Ref<City> city = City::current();
    const City::Buildings embassies = city ? city->getBuildingsWithUID("building_c_urban_embassy") : City::Buildings();
    if (embassies.empty())
        return false;
    // With more than one embassy the first in the city's list is opened.
    const Ref<SyncedBuilding>& embassy = embassies.front();
    // The page finds its kind by `uid`, as when it is opened from the city.
    PushDestinations::PushOnNavigationScene("build_embassy_upgrade.rml", {{"uid", embassy->getUID()},
                                                                          {"slot", embassy->slot()},
                                                                          {"building", embassy},
                                                                          {"level", embassy->getLevel()},
                                                                          {"upgrade", true},
                                                                          {"name", embassy->getUID()}});
    return true;
}

// Works from the static definition and its level 1, not from a building in the city, so the page
// opens whether or not the player has one.
bool handleGraveyard(std::string_view, const Value&) {
    const Building* definition = Building::GetByUID("building_u_cemetery");
    const BuildingLevel level = Building::GetLevel("building_u_cemetery", 1);
    if (!definition || !level)
        return false;
    // The definition is added to a deep copy, so that the static level's own values stay as they
    // are for other users.
    Value building = deepCopy(level.values());
    building.set("definition"_k, {{"image", definition->getImage(1)}, {"name", definition->getName()}});
    // The page finds its kind by `uid`, as when it is opened from the city.
    PushDestinations::PushOnNavigationScene("build_graveyard_upgrade.rml", {{"uid", definition->uid()},
                                                                            {"slot", definition->field("slot"_k)},
                                                                            {"building", building},
                                                                            {"level", 1},
                                                                            {"upgrade", true},
                                                                            {"name", level.uid()}});
    return true;
}

/// The data names a city as "kind:a.b.city_id".
bool handleWatchTower(std::string_view, const Value& qd) {
    // For kind:a.b.42 the first split leaves a.b.42 as the second part, and the next split gives
    // 42 as the third piece, which is the city id. Text without a colon yields an empty reference
    // and ends in the warning below.
    const std::vector<std::string> parts = strings::split(qd["data"_k].text(), ":");
    const std::vector<std::string> reference =
        parts.size() > 1 ? strings::split(parts[1], ".") : std::vector<std::string>();
    if (reference.size() < 3) {
        log::warning("PushNotification: Missing data when attempting to navigate to watchtower");
        return false;
    }
    const std::map<int, Ref<City>> cities = City::cities();
    // Looks through all the cities in the map, since the note may name another than the current
    // one. An id that is not there gives false.
    const auto city = cities.find(Value(reference[2]).integer());
    if (city == cities.end())
        return false;
    // Null when the model for this city's watchtower cannot be had, in which case there is nothing
    // to fill the page with.
    const Ref<CityBuildingViewModel> info = city->second->getLowestLevelBuildingInfo(Building::kWatchtowerUid);
    if (!info)
        return false;
    // This one alone takes the shared push, which prefers the active scene's own pages.
    pushDocument("build_watchtower_upgrade.rml", info->toValue());
    return true;
}

// Calls TryShow() with the uid alone, so the lowest building of the city is used and all the
// checks there apply. True therefore means that the note was handled, not that the page is open.
bool handleCasino(std::string_view, const Value&) {
    BuildingDocuments::TryShow("building_u_casino");
    return true;
}

// Like the casino, this gives true whatever TryShow() ends up showing.
bool handleSpeedupTreasury(std::string_view, const Value&) {
    BuildingDocuments::TryShow("building_u_speedup_treasury");
    return true;
}

} // namespace

void Register() {
    PushDestinations::Add("embassy", handleEmbassy);
    PushDestinations::Add("graveyard", handleGraveyard);
    PushDestinations::Add("watchtower", handleWatchTower);
    PushDestinations::Add("casino", handleCasino);
    PushDestinations::Add("speeduptreasury", handleSpeedupTreasury);
}

} // namespace veldrane::BuildingPushDestinations
