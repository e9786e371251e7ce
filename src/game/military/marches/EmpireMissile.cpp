/*
 * Works out where a silo slot stands from two records keyed by the same slot id, the missile and
 * its cooldown, either of which can exist without the other. Answers about time compare stored
 * timestamps with serverTime() when asked, so they change without new data arriving. A missile in
 * flight is found through the army whose type_data names its slot. Both builders of tile popup
 * buttons take one shared decision and differ in how they apply it.
 */
#include "game/military/marches/EmpireMissile.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/world/WorldScene.h"
#include "game/world/model/WorldMapLocation.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

namespace veldrane {

// Cooldowns.

bool EmpireMissileCooldown::isOnCooldown() const {
    // The end itself no longer counts: with end_ts 500 the slot rests at 499 and is free at 500.
    return end_ts() > serverTime();
}

double EmpireMissileCooldown::getCooldownDuration() const {
    return isOnCooldown() ? end_ts() - serverTime() : 0;
}

bool EmpireMissileCooldown::hasCooldown(int slot_id) {
    const Ref<EmpireMissileCooldown> cooldown = Get(slot_id);
    return cooldown && cooldown->isOnCooldown();
}

// The slot's record.

void EmpireMissile::init() {
    write("slot_id"_k, slot_id());
}

void EmpireMissile::_delete() {
    // The aiming mode of the map must not go on with a missile that is gone.
    if (const Ref<WorldScene> scene = WorldScene::GetInstance()) {
        // Compared before the target is cleared, since afterwards it could not match and the
        // aiming mode would stay on.
        const bool aimingThis = scene->target_missile.get() == this;
        scene->target_missile = {};
        scene->target_tile_data = {};
        if (aimingThis)
            scene->cancelMissileAiming();
    }
    SyncedData::_delete();
}

const Missile* EmpireMissile::getMissile() const {
    return Missile::Get(missile_id());
}

bool EmpireMissile::reachReadyTime() const {
    // The clock is consulted only while preparing, so a launched or busy missile with an old
    // ready_ts does not pass.
    return isReady() || (isPreparing() && serverTime() >= ready_ts());
}

Ref<EmpireMissileCooldown> EmpireMissile::getCooldown() const {
    return EmpireMissileCooldown::Get(slot_id());
}

bool EmpireMissile::isCooldown() const {
    const Ref<EmpireMissileCooldown> cooldown = getCooldown();
    return cooldown && cooldown->isOnCooldown();
}

double EmpireMissile::getCooldownEndTime() const {
    const Ref<EmpireMissileCooldown> cooldown = getCooldown();
    return cooldown ? cooldown->end_ts() : 0;
}

double EmpireMissile::getPreparationEndTime() const {
    // The server's time wins when set. Otherwise, a prepare_ts of 1000 and a preparation_time of
    // 600 give 1600; without a definition the result is just 1000.
    if (ready_ts() > 0)
        return ready_ts();
    const Missile* missile = getMissile();
    return prepare_ts() + (missile ? missile->preparation_time() : 0);
}

double EmpireMissile::getCurrentPrepareDuration() const {
    return getPreparationEndTime() - serverTime();
}

double EmpireMissile::getMarchTimeRemaining() const {
    for (const Ref<Army>& army : Army::GetAll()) {
        // getMissile() is empty for other march types, so their type_data is never mistaken for a
        // slot.
        if (army->getMissile() && toInt(safenumber(army->field("type_data"_k))) == slot_id())
            return army->getMarchTimeRemaining();
    }
    return 0;
}

// The silo as a whole.

bool EmpireMissile::HasAnyMissile() {
    return GameFeatureCohort::isActive(Key(kFeature)) && !GetAll().empty();
}

bool EmpireMissile::HasAnyMissileByState(int state) {
    const std::vector<Ref<EmpireMissile>> missiles = GetAll();
    for (const Ref<EmpireMissile>& missile : missiles) {
        // A missile can match by its own state or by its slot's cooldown, so one missile can
        // answer yes to more than one state.
        if ((state == STATE_READY && missile->isReady()) || (state == STATE_PREPARING && missile->isPreparing()) ||
            (state == STATE_COOLDOWN && missile->isCooldown()))
            return true;
    }
    // From here on the player has no missile. One that exists but did not match means no, so
    // STATE_READY_TO_PREPARE is false while any missile is held.
    if (!missiles.empty())
        return false;
    for (const Ref<EmpireMissileCooldown>& cooldown : EmpireMissileCooldown::GetAll()) {
        // One running cooldown in any slot decides for the whole silo: it is then on cooldown and
        // not ready to prepare.
        if (cooldown->isOnCooldown())
            return state == STATE_COOLDOWN;
    }
    return state == STATE_READY_TO_PREPARE;
}

Ref<EmpireMissile> EmpireMissile::GetMissileOnTile(const Fields& tile_data, int slot_id) {
    const Ref<EmpireMissile> missile = Get(slot_id);
    if (!missile)
        return {};
    // Tile data comes in two shapes, with the tile's number under tile_id or under id; tile_id is
    // preferred.
    const int tileId = tile_data.has("tile_id"_k) ? tile_data.integer("tile_id"_k) : tile_data.integer("id"_k);
    const bool aimedHere = missile->target_province_id() == tile_data.integer("province_id"_k) &&
                           missile->target_chunk_id() == tile_data.integer("chunk_id"_k) &&
                           missile->target_tile_id() == tileId && missile->slot_id() == slot_id;
    return aimedHere ? missile : Ref<EmpireMissile>();
}

bool EmpireMissile::HasOutOfRangedMissile(const Fields& tile_data) {
    if (!GameFeatureCohort::isActive(Key(kFeature)))
        return false;
    const LocationParts tile{tile_data.integer("province_id"_k), tile_data.integer("chunk_id"_k),
                             tile_data.has("tile_id"_k) ? tile_data.integer("tile_id"_k) : tile_data.integer("id"_k)};
    for (const Ref<EmpireMissile>& missile : GetAll()) {
        const Missile* definition = missile->getMissile();
        if (!definition)
            continue;
        const LocationParts own{missile->integer("province_id"_k), missile->integer("chunk_id"_k),
                                missile->integer("tile_id"_k)};
        // A distance equal to the range is still within it: with range 10, a distance of 10 passes
        // and 11 is reported.
        if (definition->range() < WorldMapLocation::GetDistanceBetweenLocations(tile, own))
            return true;
    }
    return false;
}

Ref<TimeBar> EmpireMissile::BuildCooldownTimeBar(const Ref<rml::Element>& time_bar_ele, std::function<void()> close_fun,
                                                 int slot_id) {
    const Ref<EmpireMissileCooldown> cooldown = EmpireMissileCooldown::Get(slot_id);
    if (!cooldown || !time_bar_ele)
        return {};
    // The default looks up both scenes when the bar ends, not now, because either can be gone by
    // then.
    if (!close_fun) {
        close_fun = [] {
            if (const Ref<UINavScene> nav = UINavScene::GetInstance())
                nav->closeAllDocuments();
            if (const Ref<WorldScene> scene = WorldScene::GetInstance())
                scene->closeTilePopup();
        };
    }
    time_bar_ele->RemoveClass("hide");
    // The bar starts at the present time, not at the start of the cooldown, as the record is read
    // only for its end.
    return make<TimeBar>(time_bar_ele, serverTime(), cooldown->end_ts(),
                         TimeBarOptions{.onEnds = std::move(close_fun), .drains = true});
}

namespace {

/// What both kinds of tile popup decide: hidden, shown with its label, or left as the popup made it.
struct MissileButton {
    enum class Look { Hidden, Shown, Untouched };
    Look look = Look::Untouched;
    std::string_view label;
};

MissileButton decideButton(const Fields& tile_data, int slot_id) {
    const Ref<City> city = City::current();
    // Without the feature, a current city or a silo building there is nothing to open, so the
    // button is hidden whatever the slot holds.
    if (!GameFeatureProvince::isActive(Key(EmpireMissile::kFeature)) || !city ||
        city->getBuildingsWithUID(EmpireMissile::kSiloUid).empty())
        return {.look = MissileButton::Look::Hidden};
    const bool aimedHere = bool(EmpireMissile::GetMissileOnTile(tile_data, slot_id));
    const bool resting = EmpireMissileCooldown::hasCooldown(slot_id);
    // A resting slot gives the view label on every tile, not only on the one its missile was aimed
    // at.
    const std::string_view label = aimedHere || resting ? "view_missile_btn_text" : "target_with_missile_btn_text";
    // With no missile, or with this slot aimed here or resting, the button is shown. With a
    // missile aimed elsewhere and no cooldown, visibility is left to the popup, though the target
    // label is still handed over.
    const bool shown = !EmpireMissile::HasAnyMissile() || aimedHere || resting;
    return {.look = shown ? MissileButton::Look::Shown : MissileButton::Look::Untouched, .label = label};
}

} // namespace

void EmpireMissile::BuildButtonsInTilePopups(const Fields& tile_data, std::string_view button_id,
                                             const Ref<rml::Document>& document, int slot_id) {
    // Tested before the lookup, so popups built without the button do not log it as an error.
    if (!MissileButtonVariant::hasMissileButton)
        return;
    const Ref<rml::Element> button = document ? document->GetElementById(button_id) : Ref<rml::Element>();
    if (!button) {
        log::error("!!! document or document id %s does not exist", button_id);
        return;
    }
    const MissileButton decided = decideButton(tile_data, slot_id);
    if (decided.look == MissileButton::Look::Hidden) {
        button->AddClass("hide");
        return;
    }
    const Subtree popup(document);
    // The label is written even when visibility is left alone, so a button the popup shows by
    // itself has the right text.
    popup.setLocalizedText("missile_btn_text", decided.label);
    if (decided.look != MissileButton::Look::Shown)
        return;
    button->RemoveClass("hide");
    // The tile's values and the slot are captured in the closure because tile_data is a reference
    // that may no longer be valid when the tap comes.
    popup.onClick(button_id, [tile = tile_data.values(), slot_id] {
        BuildingDocuments::TryShow(kSiloUid, {}, {}, Value{{"tile", tile}, {"slot_id", slot_id}});
    });
}

void EmpireMissile::BuildButtonsInMvcTilePopups(const Fields& tile_data, ViewModel& button, ViewModel& button_text,
                                                int slot_id) {
    const MissileButton decided = decideButton(tile_data, slot_id);
    if (decided.look == MissileButton::Look::Hidden) {
        button.set("visible"_k, false);
        return;
    }
    button_text.setText(Value(std::string(decided.label)));
    // There is no else branch on purpose of the third look: Untouched must leave the visible flag
    // as the popup set it.
    if (decided.look == MissileButton::Look::Shown)
        button.set("visible"_k, true);
}

} // namespace veldrane
