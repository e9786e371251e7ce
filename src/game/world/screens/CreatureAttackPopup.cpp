/*
 * Fills the popup for attacking a creature and sends the hero when a button is tapped. Open hands
 * the tile to the scene's popup loader, and onLoad looks up the map object and its combat record
 * from it. The march display, the attack limits and both attack buttons build on that tile and
 * those two records, so the lookup comes first.
 */
#include "game/world/screens/CreatureAttackPopup.h"

#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/military/marches/screens/HeroPvePopupVariant.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/model/UserAttackDataLimit.h"
#include "game/world/model/WorldMapObjects.h"

namespace veldrane {

namespace {

// Null while there is no world scene, so attack tests the result before using it.
BaseWorldController* activeController() {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    return scene ? scene->getController().get() : nullptr;
}

} // namespace

void CreatureAttackPopup::Open(const Value& tile) {
    if (const Ref<WorldScene> scene = WorldScene::GetInstance())
        scene->loadTilePopup(kDocument, {{"tile", tile}});
}

void CreatureAttackPopup::onLoad() {
    const WorldMapTileData tile(param("tile"_k));
    _object = WorldMapObjects::Get(tile.object_id());
    _combat = _object ? WorldMapCombatObjects::GetByUID(_object->ref_uid()) : nullptr;
    // Closing here, before a handler is bound, is what lets attack and the limit refreshes use
    // _object and _combat without a test.
    if (!_combat) {
        close();
        return;
    }
    const Ref<UIDocument> doc(&document());
    HeroPvePopupVariant::OnLoad(doc);
    setLocalizedText("creature_name", _object->display_name());
    setText("creature_level", HeroPvePopupVariant::GetCreatureLevelStr(*_combat));
    HeroPvePopupVariant::DisplayCreature(doc, *_combat);
    // The streak is that of whoever attacked the creature last.
    const Ref<Empire> empire = Empire::current();
    // Another player's streak is shown as level 0, as is the case when no empire is loaded.
    const bool mine = empire && tile.integer64("streak_user_id"_k) == empire->user_id();
    HeroPvePopupVariant::SetCreatureStreakLevelText(doc, mine ? tile.integer("streak_level"_k) : 0);
    setText("energy_cost", std::to_string(_object->integer("energy_cost"_k)));
    showMarch();
    publish("setUpAttackLimitInfo"_k,
            [this] { HeroPvePopupVariant::setUpAttackLimitInfo(Ref(&document()), *_object); });
    HeroPvePopupVariant::setUpAttackLimitInfo(doc, *_object);
    // The limits are drawn once above and again from this listener, so the popup need not be
    // reopened to show new ones.
    listenTo<UserAttackDataLimit>([this] { HeroPvePopupVariant::setUpAttackLimitInfo(Ref(&document()), *_object); });
    // A hero hunts an ancient creature only once the city has studied how: the popup says so before any tap.
    const Ref<City> city = City::current();
    // Only the ancient type can be locked. A bonus of 0 or a missing city locks it, and a bonus of
    // 1 opens it.
    const bool locked = _combat->integer("pve_type"_k) == WorldMapCombatObjects::kPveTypeAncient &&
                        (!city || city->getHeroBonus("unlock_ancient_monster") <= 0);
    setVisible("ancient_note", locked);
    setEnabled("btn_attack", !locked);
    setEnabled("btn_attack_max", !locked);
    onClick("btn_attack", [this] { attack(false); });
    onClick("btn_attack_max", [this] { attack(true); });
    // The tile is captured by value, so the rally does not read the popup's parameters after
    // closing.
    onClick("btn_rally", [this, tile] {
        close();
        RallyStartMarchDelegate::Open(activeController(), tile);
    });
    closeOnClick("close_btn");
}

void CreatureAttackPopup::onUnload() {
    HeroPvePopupVariant::OnUnload(Ref<UIDocument>(&document()));
}

// Works out the hero's march from the current city to the tile; without a city the march texts are
// left untouched.
void CreatureAttackPopup::showMarch() {
    const Ref<City> city = City::current();
    if (!city)
        return;
    const Army::MarchDetails march =
        Army::GetMarchDurationBy(Fields(param("tile"_k)), WorldMapArmyGlobals::type::HERO_ATTACK, {}, *city);
    HeroPvePopupVariant::SetMarchTimeAndBoost(Ref<UIDocument>(&document()), march.march_time, march.march_bonus,
                                              march.march_debuff, march.time_before_bonuses);
}

// The two attack buttons differ only in fullEnergy. The popup closes only if the controller
// reports the attack as sent; otherwise it stays open for another try.
void CreatureAttackPopup::attack(bool fullEnergy) {
    BaseWorldController* controller = activeController();
    if (!controller)
        return;
    const bool sent = controller->heroAttack({.hero = Hero::current(),
                                              .tile = WorldMapTileData(param("tile"_k)),
                                              .object = Fields(_object->values()),
                                              .combat = Fields(_combat->values()),
                                              .full_energy = fullEnergy,
                                              .sound = "sfx_hit.ogg"});
    if (sent)
        close();
}

} // namespace veldrane
