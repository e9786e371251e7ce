/*
 * Presents a march in the city's timer bar and routes the player's actions on it. Each method
 * fetches the army behind the synced data anew and tests it for null, falling back to the base
 * class or doing nothing. Clicks on rallies and missiles lead to their own screens, and other
 * clicks go to the base handler. Speed-ups and recalls identify the army to the item shop by a key
 * built from its city id and army id.
 */
#include "game/military/marches/MarchingCityTimer.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/Empire.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"

namespace veldrane {

std::string_view MarchingCityTimer::type() const {
    return CityTimerConstant::type::MARCH;
}

namespace {

using namespace WorldMapArmyGlobals;

// The side is the prefix of the record's field names: "from" reads from_province_id, from_chunk_id
// and from_tile_id, and "dest" reads the matching three. Other prefixes would need the same three
// fields in the record.
std::string coordinatesOf(const Army& army, std::string_view side) {
    const std::string prefix(side);
    return WorldUtils::getCoordinateStringByTile(Fields(Value{{"province_id", army.field(Key(prefix + "_province_id"))},
                                                              {"chunk_id", army.field(Key(prefix + "_chunk_id"))},
                                                              {"tile_id", army.field(Key(prefix + "_tile_id"))}}));
}

/// A number, or nothing for a value that is none.
Value numberOrNothing(const Value& value) {
    // An id that does not read as a number becomes an empty value, so the war page receives no id
    // rather than a wrong one.
    return value.optionalNumber() ? Value(*value.optionalNumber()) : Value();
}

} // namespace

bool MarchingCityTimer::CanSync(const Object& record) {
    const auto* army = dynamic_cast<const Army*>(&record);
    // A record that is not an Army makes the cast null and passes straight on to the base check,
    // as does a rally still on its way out.
    if (army && army->type() == type::WAR && army->isReturning())
        return false;
    return CityTimerBase::CanSync(record);
}

std::string MarchingCityTimer::getIcon() const {
    const Ref<Army> march = army();
    // The missile test comes before the returning test, so a missile keeps its own icon whatever
    // its state.
    if (march && march->type() == type::MISSILE)
        return "missilestrike_icon.png";
    if (march && march->isReturning())
        return "recall_icon.png";
    return "march_icon.png";
}

std::vector<DisplayText> MarchingCityTimer::getTimerTexts() const {
    const Ref<Army> march = army();
    if (!march)
        return CityTimerBase::getTimerTexts();
    const bool returning = march->isReturning();
    // A returning army is heading for the tile it set out from, so its destination text is built
    // from the "from" fields.
    const std::string location = coordinatesOf(*march, returning ? "from" : "dest");
    return {returning ? "timer_returning_short" : "timer_marching_short",
            localize("armies_destination_short", {{"location", location}})};
}

CityTimerBase::ButtonInfo MarchingCityTimer::getButtonInfo() const {
    ButtonInfo info = SyncedDataCityTimerBase::getButtonInfo();
    // The base class fills in the button and only its enabled flag is replaced, by whether the
    // army's state, type and speed-ups already used leave room for another. Without an army the
    // base answer stands.
    if (const Ref<Army> march = army())
        info.enabled =
            Army::HasMoreSpeedupQuota(march->state(), march->type(), march->optionalNumber("speedup_used"_k));
    return info;
}

CityTimerBase::ClickResult MarchingCityTimer::clickHandler(const Ref<rml::Element>& v_button) {
    const Ref<Army> march = army();
    if (march && march->type() == type::WAR) {
        pushDocument("alliance_war.rml", {{"alliance_id", numberOrNothing(march->field("alliance_id"_k))},
                                          {"war_id", numberOrNothing(march->field("war_id"_k))}});
        // The click is fully handled by the page just opened, so the base handler is not run and
        // there is no result to hand on.
        return std::nullopt;
    }
    if (march && march->type() == type::MISSILE) {
        GoToMissile(march->city_id(), march->id());
        return std::nullopt;
    }
    return SyncedDataCityTimerBase::clickHandler(v_button);
}

std::optional<CityTimerBase::StoreParams> MarchingCityTimer::getStoreParams() const {
    const Ref<Army> march = army();
    if (!march)
        return std::nullopt;
    // The key names this one army, so the speed-up items chosen in the store apply to it and not
    // to another march of the same city.
    return StoreParams{.title = "speedup_march",
                       .favor_type = {std::string(FavorItemConstants::kTypeMarch)},
                       .army_key = SyncedData::MakeKey(march->city_id(), march->id())};
}

void MarchingCityTimer::cancel() {
    const Ref<Army> march = army();
    if (!march)
        return;
    // The type is checked before the shop opens, so the player gets an error popup instead of
    // being offered recall items for a march that cannot use them.
    if (!Army::isRecallable(march->type())) {
        CommonPopups::Error({.title = "error_popup_title", .description = "marchcontroller_could_not_recall"});
        return;
    }
    ItemShop::ShopRequest request;
    request.favor_type = std::string(FavorItemConstants::kTypeRecall);
    request.favor_sub_type = "";
    request.params = {{"army_key", SyncedData::MakeKey(march->city_id(), march->id())}, {"match_sub_type", true}};
    ItemShop::PopupItemShop(request);
}

void MarchingCityTimer::GoToMissile(int cityId, int armyId) {
    Ref<Army> missile;
    // City id and army id must both match, as an army is identified by the pair; the first match
    // ends the search.
    for (const Ref<Army>& each : Army::GetAll()) {
        if (each->city_id() == cityId && each->id() == armyId) {
            missile = each;
            break;
        }
    }
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    const Ref<Empire> empire = Empire::current();
    // Both are checked before the active scene is switched, so a missile that has already gone
    // leaves the player on the present screen.
    if (!missile || !scene)
        return;
    SceneManager::GetInstance().setActiveScene(scene);
    // The map goes to the target as it stands, and then follows the missile there.
    scene->moveMapToTile(missile->integer("dest_province_id"_k), missile->integer("dest_chunk_id"_k),
                         missile->integer("dest_tile_id"_k), std::nullopt, false, false);
    // The key must have the form WorldMapArmy gives its marches, user, empire, city and army,
    // since the map knows them by it. Without a current empire the key is cleared and no march is
    // followed.
    scene->follow_army_key =
        empire ? WorldMapArmy::generateKey(empire->user_id(), empire->empire_id(), cityId, armyId) : std::string();
}

} // namespace veldrane
