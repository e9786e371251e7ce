/*
 * Applies server updates to the player's heroes, tracks the current hero and builds bare objects
 * for other players' heroes. An update may first switch the current hero; then its status is
 * corrected and announced against the old fields, and only after that are the fields written and
 * the derived state refreshed. The pending flag and the slot placeholder are shared by all heroes
 * through Runtime.
 */
#include "game/military/heroes/Hero.h"

#include "base/Runtime.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/HeroSlot.h"
#include "game/military/marches/Army.h"
#include "game/world/PublicWorldController.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "platform/app/ZRNotificationCenter.h"

#include <cmath>

namespace veldrane {

namespace {

/// What the class keeps for all its records.
struct HeroClassState {
    // While this is set, inCity() is false for every hero, whatever the armies say.
    bool pending = false;
    /// The placeholder that stands for every hero while heroes sit in slots.
    Ref<Hero> slotPlaceholder;
};

HeroClassState& classState() {
    return Runtime::get<HeroClassState>();
}

/// The status that an update brings, changed so that a dead hero never comes back as captured.
Value guardedStatus(const Hero& hero, const Delta& what) {
    const Value status = what.field("status"_k);
    // Only the step from dead to captured is blocked: stored 2 with incoming 1 gives 2, while an
    // incoming 0 passes and makes the hero available again.
    if (hero.has("status"_k) && hero.status() == Hero::DEAD && status.isPresent() && status.integer() == Hero::CAPTURED)
        return Hero::DEAD;
    return status;
}

} // namespace

void Hero::init() {
    // A bare hero has no record key to take an id from, and it must not become the current hero.
    if (_bare)
        return;
    _id = keyInteger(0);
    write("id"_k, _id);
    // Fills the place when there is no current hero or the current one has no `is_active` field;
    // an update that marks a hero active can replace it later.
    if (!current() || !current()->has("is_active"_k))
        SetCurrentHero(this);
    _updateHeroParams();
}

void Hero::SetCurrentHero(const Ref<Hero>& hero) {
    if (!GlobalsVariant::kUseHeroSlots) {
        setCurrent(hero);
        return;
    }
    HeroClassState& state = classState();
    // With slots in use the hero passed in is ignored, and the placeholder is built just once.
    if (state.slotPlaceholder)
        return;
    state.slotPlaceholder = make<Hero>(Unregistered{});
    Value fields = Value::map();
    fields.set("id"_k, -1);
    fields.set("level"_k, -1);
    // -1 is none of NORMAL, CAPTURED and DEAD, so isAvailable(), isCaptured() and isDead() are all
    // false for the placeholder.
    fields.set("status"_k, -1);
    fields.set("is_active"_k, INACTIVE);
    // Takes the first portrait that has an avatar, trying the male one before the female one
    // within each row.
    for (const HeroPortrait* row : HeroPortrait::GetAll()) {
        std::optional<std::string> avatar = row->nonEmptyText("male_avatar"_k);
        if (!avatar)
            avatar = row->nonEmptyText("female_avatar"_k);
        if (avatar) {
            fields.set("avatar"_k, *avatar);
            break;
        }
    }
    state.slotPlaceholder->_values = fields;
    state.slotPlaceholder->_id = -1;
    setCurrent(state.slotPlaceholder);
}

void Hero::_clearClass() {
    SyncedRecord::_clearClass();
    setCurrent(nullptr);
}

Ref<Hero> Hero::GetByCustomDefinitionId(std::optional<int> definitionId) {
    if (!definitionId)
        return nullptr;
    for (const Ref<Hero>& hero : GetAll()) {
        if (hero->id() == *definitionId)
            return hero;
    }
    return nullptr;
}

std::string Hero::DisplayName(std::string_view name) {
    return CustomHeroDefinition::GetByName(name) ? localize(name) : std::string(name);
}

const CustomHeroDefinition* Hero::GetCustomDefinition() {
    const Ref<Hero> hero = current();
    return hero ? CustomHeroDefinition::Get(hero->id()) : nullptr;
}

const StaticData* Hero::customAssets() const {
    return CustomHeroAssets::GetByHero(*this);
}

const StaticData* Hero::GetPrizeCaveModelData() {
    const Ref<Hero> hero = current();
    // The placeholder's id of -1 stands for no real hero, so the city's display hero is used
    // instead. If that is 12, the kind looked up is 12; without a city or a display hero it is 0.
    const int id = hero && hero->id() != -1 ? hero->id()
                   : City::current()        ? City::GetCurrentDisplayHeroId().value_or(0)
                                            : 0;
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(id);
    return definition ? HeroPrizeCaveModelData::GetByUID(definition->text("hero_model_uid"_k)) : nullptr;
}

bool Hero::_update(const Delta& what) {
    if (const Ref<Hero> hero = current();
        hero && what.number("is_active"_k) == ACTIVE && (!what.has("id"_k) || what.integer("id"_k) != hero->id()))
        SetCurrentHero(this);
    // Runs while the record still holds its old fields; its counterpart checkLevelUp() runs once
    // the new ones are written.
    recordLevelUp(what);

    const Value status = guardedStatus(*this, what);
    Value fields = what.values();
    if (status != what.field("status"_k)) {
        // The table is copied before the status is replaced, so the delta that came in stays as it
        // was.
        fields = Value(fields.table()->copy());
        fields.set("status"_k, status);
    }
    const Delta guarded(fields, what.origin(), what.isWhole());
    announceStatus(guarded);
    // Must be worked out before the base update, which overwrites the old name.
    const bool renamed = has("name"_k) && guarded.has("name"_k) && name() != guarded.text("name"_k);

    if (!SyncedData::_update(guarded))
        return false;
    CheckEquipment();
    _updateHeroParams();
    checkLevelUp();
    if (renamed)
        WorldSceneUtils::GetPublicWorldController().updateArmyNames();
    return true;
}

void Hero::announceStatus(const Delta& what) const {
    // A record without a status yet stays silent, so a hero that loads as dead raises no toast.
    // Neither does a dead hero reported as captured, because its status has already been turned
    // back to 2.
    if (!has("status"_k) || !what.has("status"_k) || what.integer("status"_k) == status())
        return;
    const int next = what.integer("status"_k);
    if (next == DEAD) {
        // An update that brings only the new status leaves the notice to name the hero by the record's own name.
        const std::string named = what.has("name"_k) ? what.text("name"_k) : name();
        Toasts::pushToast("toasts_4_title", localize("toasts_4_description", {{"hero_name", DisplayName(named)}}),
                          text("portrait"_k));
    } else if (next == CAPTURED) {
        ZRNotificationCenter::GetInstance().post(CAPTURED_NOTIF);
    }
}

Value Hero::getField(Key key) const {
    // The level-up difference lives in a member, not among the synced fields, so it is answered
    // here.
    if (key == "diff"_k)
        return _diff;
    return SyncedData::getField(key);
}

Ref<Hero> Hero::CreateOtherPlayersHero(const Value& data) {
    Ref<Hero> hero = make<Hero>(Unregistered{});
    // Works on a copy, so that setting the status below does not write into the caller's data.
    // Anything but a table gives a hero without fields.
    hero->_values = data.isTable() ? Value(data.table()->copy()) : Value::map();
    hero->_id = hero->integer("id"_k);
    hero->_updateHeroParams();
    // Whatever status the server sent, the hero reads as available; getHeroBonus() would otherwise
    // give 0 for a captured or dead one.
    hero->_values.set("status"_k, NORMAL);
    for (const Value& entry : hero->field("equipments"_k).items())
        hero->_otherEquipment.push_back(make<EmpireCraftItem>(Unregistered{}, entry, hero, *hero));
    return hero;
}

bool Hero::inCity() const {
    if (classState().pending)
        return false;
    for (const Ref<Army>& army : Army::GetAll()) {
        // An army without a type or of a war type does not count as being away. Any other army
        // that carries this hero's id makes the answer false.
        if (!army->type().empty() && !army->isWarType() && army->number("hero_id"_k) == _id)
            return false;
    }
    return true;
}

void Hero::setPending(bool pending) {
    classState().pending = pending;
}

bool Hero::isPending() {
    return classState().pending;
}

bool Hero::isHeroChargingSlotted() const {
    return !GlobalsVariant::kUseHeroSlots || EmpireHeroSlot::IsHeroSlottedByType(HeroSlot::TYPE_CHARGING, _id);
}

} // namespace veldrane
