/*
 * Backs the skill purchase screens of heroes and beasts and the equipping of skill presets. Each
 * purchase controller builds one record key in its constructor, and its reads, learns and
 * downgrades hand that key to the record class that fits the storage. The order of the key's parts
 * and the choice of record class therefore belong together. Meeting a skill's requirements goes
 * another way: a request is built here and sent through NetController. The preset part fills a map
 * of slots, looks the wanted slot up in it and passes the equip as a closure through shared
 * checks, which may run it later.
 */
#include "game/skills/SkillPurchaseControllers.h"

#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/skills/SkillGraph.h"
#include "game/skills/BeastSkillRecords.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PresetHeroSkill.h"

namespace veldrane {

namespace {

// Names the binary setting that decides whether an equip asks first.
constexpr std::string_view kConfirmOption = "skill_preset_confirm";

// An absent value and an explicit false both travel as 0; only an explicit true becomes 1.
int maxLevelFlag(std::optional<bool> maxLevel) {
    return maxLevel && *maxLevel ? 1 : 0;
}

// The callback is attached here so that callers can describe the request with a plain initializer.
// Both arguments are moved from and must not be used by the caller afterwards.
void sendUnlock(NetRequest request, NetCallback callback) {
    request.callback = std::move(callback);
    NetController::GetInstance().netRequest(std::move(request));
}

// A null document is allowed: the request then goes straight to NetController instead of through
// the document's own call.
void sendThrough(UIDocument* document, NetRequest request) {
    if (document)
        netRequest(*document, std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

/// The locked-slot notice, the empty-preset error, then the equip at once or after the player's confirmation.
void equipChecked(bool unlocked, bool empty, std::string_view emptyTitle, std::string_view emptyDescription,
                  std::string_view confirmTitle, std::string_view confirmContent, std::function<void()> equip) {
    // The lock is tested before emptiness, so a slot that is both locked and empty shows only the
    // locked notice.
    if (!unlocked) {
        PageView::LoadModal("ok_popup",
                            {{"title", "skill_preset_slot_locked"}, {"content", "skill_preset_slot_unlock_tip"}});
        return;
    }
    if (empty) {
        CommonPopups::Error({.title = localize(emptyTitle), .description = localize(emptyDescription)});
        return;
    }
    // With the option off, the equip runs inside this call. With it on, the closure moves into the
    // popup and may run long after this function has returned, so it must own whatever it uses.
    if (!GameSettings::IsBinaryOptionOn(Key(kConfirmOption))) {
        equip();
        return;
    }
    CommonPopups::Confirm({.title = localize(confirmTitle),
                           .content = localize(confirmContent),
                           .ok_title = localize("equip_btn"),
                           .ok_func = std::move(equip)});
}

} // namespace

// ---- Learned hero skills ----

HeroSkillPurchaseController::HeroSkillPurchaseController(Ref<Hero> hero, int skillId, int skillType)
    : _hero(std::move(hero)), _skillId(skillId), _skillType(skillType),
      _key(SyncedData::MakeKey(_hero ? _hero->id() : 0, skillId)) {}

// Without a hero there are 0 points, which is the same answer as a hero who has spent them all.
double HeroSkillPurchaseController::getAvailableSkillPoints() const {
    return _hero ? _hero->availableSkillPointsByType(_skillType) : 0;
}

// The notice is dropped, so the listener is not told which record changed and has to read the
// state again. Only one connection is stored, so removeListener ends the one made by the latest
// call.
void HeroSkillPurchaseController::addListener(ChangeListener listener) {
    _listening =
        BoundHeroSkill::_addListener([listener = std::move(listener)](const BoundHeroSkill::Notice&) { listener(); });
}

Ref<SyncedData> HeroSkillPurchaseController::getSkill() const {
    return BoundHeroSkill::Get(_key);
}

bool HeroSkillPurchaseController::learnSkill(int levels) {
    return BoundHeroSkill::learnSkill(_key, levels);
}

bool HeroSkillPurchaseController::canDowngradeSkill(int level) const {
    return BoundHeroSkill::canDowngradeSkill(_key, level);
}

// Gives back exactly one level. The record class answers with an optional, and an empty answer
// counts as a failure.
bool HeroSkillPurchaseController::downgradeSkill() {
    return BoundHeroSkill::downgradeSkill(_key, 1).value_or(false);
}

// Only the skill and the flag are sent; the hero held by the controller is not part of the
// request.
void HeroSkillPurchaseController::unlockSkillRequirements(std::optional<bool> maxLevel, NetCallback callback) {
    sendUnlock({.controller = "hero",
                .action = "unlock_skill_requirements_for_skill",
                .params = {{"skill_id", _skillId}, {"max_level", maxLevelFlag(maxLevel)}}},
               std::move(callback));
}

Ref<SkillGraph> HeroSkillPurchaseController::skillGraph() const {
    return _hero ? _hero->skillGraph() : nullptr;
}

// ---- Hero skills in presets ----

HeroSkillPresetPurchaseController::HeroSkillPresetPurchaseController(Ref<Hero> hero, int skillId, int skillType,
                                                                     Ref<HeroPreset> heroPreset,
                                                                     std::optional<int> skillPresetSlot)
    : HeroSkillPurchaseController(std::move(hero), skillId, skillType), _heroPreset(std::move(heroPreset)),
      _skillPresetSlot(skillPresetSlot) {
    // A given skill preset slot wins over the hero preset and is first translated by
    // getPresetSlotId. The hero preset's slot id is used as it stands, and 0 remains when neither
    // is given.
    _mappedPresetSlot = skillPresetSlot ? HeroSkillPreset::getPresetSlotId(*skillPresetSlot)
                                        : (_heroPreset ? _heroPreset->slot_id() : 0);
    // Replaces the two-part key that the base constructor made. For hero 7, mapped slot 3 and
    // skill 42 the parts are 7, 3, 42, in that order. The hero argument has already been moved
    // into the base, so the id comes from _hero.
    _key = SyncedData::MakeKey(_hero ? _hero->id() : 0, _mappedPresetSlot, skillId);
}

double HeroSkillPresetPurchaseController::getAvailableSkillPoints() const {
    if (!_hero)
        return 0;
    // The two queries number slots differently: the skill preset query takes the slot as the
    // caller gave it, the other takes the mapped one.
    return _skillPresetSlot ? _hero->availSkillPresetSkillPointsByType(*_skillPresetSlot, _skillType)
                            : _hero->availPresetSkillPointsByType(_mappedPresetSlot, _skillType);
}

// Preset records report their changes through PresetHeroSkill, so the base's subscription would
// miss them. Storing the connection in the same member lets the inherited removeListener end it.
void HeroSkillPresetPurchaseController::addListener(ChangeListener listener) {
    _listening =
        PresetHeroSkill::_addListener([listener = std::move(listener)](const PresetHeroSkill::Notice&) { listener(); });
}

Ref<SyncedData> HeroSkillPresetPurchaseController::getSkill() const {
    return PresetHeroSkill::Get(_key);
}

bool HeroSkillPresetPurchaseController::learnSkill(int levels) {
    return PresetHeroSkill::learnSkill(_key, levels);
}

bool HeroSkillPresetPurchaseController::canDowngradeSkill(int level) const {
    return PresetHeroSkill::canDowngradeSkill(_key, level);
}

bool HeroSkillPresetPurchaseController::downgradeSkill() {
    // As with learned skills, an empty answer is reported as false.
    return PresetHeroSkill::downgradeSkill(_key, 1).value_or(false);
}

void HeroSkillPresetPurchaseController::unlockSkillRequirements(std::optional<bool> maxLevel, NetCallback callback) {
    // Picks both the action and the meaning of preset_slot_id: the untranslated slot goes with the
    // skill preset action, the hero preset's slot with the other. Changing one without the other
    // would address a different preset.
    const bool skillPreset = _skillPresetSlot.has_value();
    sendUnlock({.controller = "hero",
                .action = skillPreset ? "unlock_skill_requirements_for_skillpresetskill"
                                      : "unlock_skill_requirements_for_presetskill",
                .params = {{"skill_id", _skillId},
                           {"preset_slot_id", skillPreset ? *_skillPresetSlot : _mappedPresetSlot},
                           {"max_level", maxLevelFlag(maxLevel)}}},
               std::move(callback));
}

Ref<SkillGraph> HeroSkillPresetPurchaseController::skillGraph() const {
    if (!_hero)
        return nullptr;
    // Both slots are passed on independently, each empty when it was not given, so the hero can
    // tell a missing preset from a slot number.
    return _hero->skillGraph(_heroPreset ? std::optional(_heroPreset->slot_id()) : std::nullopt, _skillPresetSlot);
}

// ---- Beasts ----

BeastSkillPurchaseController::BeastSkillPurchaseController(int beastId, const BeastSkill& skill,
                                                           BeastSkillStorage storage)
    : _beastId(beastId), _skill(skill), _storage(storage), _key(SyncedData::MakeKey(beastId, skill.id())) {}

// The unit is looked up on each call rather than kept, so callers must handle null each time.
Ref<SyncedBeastUnit> BeastSkillPurchaseController::unit() const {
    return SyncedBeastUnit::GetByBeastId(_beastId);
}

double BeastSkillPurchaseController::getAvailableSkillPoints() const {
    const Ref<SyncedBeastUnit> beast = unit();
    return beast ? beast->availableSkillPoints(_skill.type()) : 0;
}

// The storage chosen at construction selects the record class here and in the learn and downgrade
// methods, and _key must have the form that class expects.
Ref<SyncedData> BeastSkillPurchaseController::getSkill() const {
    if (_storage == BeastSkillStorage::Preset)
        return PresetBeastSkill::Get(_key);
    return BoundBeastSkill::Get(_key);
}

// Levels of 0 or less are refused before either record class is asked.
bool BeastSkillPurchaseController::canDowngradeSkill(int level) const {
    if (level <= 0)
        return false;
    return _storage == BeastSkillStorage::Preset ? PresetBeastSkill::canDowngradeSkill(_key, level)
                                                 : BoundBeastSkill::canDowngradeSkill(_key, level);
}

// A count of 0 or less changes nothing and reports failure.
bool BeastSkillPurchaseController::learnSkill(int levels) {
    if (levels <= 0)
        return false;
    return _storage == BeastSkillStorage::Preset ? PresetBeastSkill::learnSkill(_key, levels)
                                                 : BoundBeastSkill::learnSkill(_key, levels);
}

bool BeastSkillPurchaseController::downgradeSkill() {
    const std::optional<bool> done = _storage == BeastSkillStorage::Preset ? PresetBeastSkill::downgradeSkill(_key, 1)
                                                                           : BoundBeastSkill::downgradeSkill(_key, 1);
    return done.value_or(false);
}

// An empty callback is replaced by one that does nothing, so the request always carries a callable
// one.
void BeastSkillPurchaseController::unlockSkillRequirements(std::optional<bool> maxLevel, NetCallback callback) {
    // A preset's skill asks with the learned skill's call too, without its slot.
    sendUnlock({.controller = "beast",
                .action = "unlock_skill_requirements_for_skill",
                .params = {{"beast_id", _beastId}, {"skill_id", _skill.id()}, {"max_level", maxLevelFlag(maxLevel)}}},
               callback ? std::move(callback) : NetCallback([](const Value&) {}));
}

// Handing Preset to the base is what makes the inherited get, learn and downgrade work on
// PresetBeastSkill; only the key and the point count differ here.
BeastSkillPresetPurchaseController::BeastSkillPresetPurchaseController(int beastId, const BeastSkill& skill,
                                                                       int presetSlotId)
    : BeastSkillPurchaseController(beastId, skill, BeastSkillStorage::Preset), _presetSlotId(presetSlotId) {
    // The slot stands between beast and skill, replacing the base's key, which has no slot.
    _key = SyncedData::MakeKey(beastId, presetSlotId, skill.id());
}

double BeastSkillPresetPurchaseController::getAvailableSkillPoints() const {
    const Ref<SyncedBeastUnit> beast = unit();
    // Points are counted per preset slot, apart from those the beast has for its learned skills.
    return beast ? beast->getAvailPresetSkillPoints(_presetSlotId, _skill.type()) : 0;
}

// ---- Preset lists and equipping ----

const std::map<int, Ref<HeroSkillPreset>>& HeroSkillPresetController::getAllPresets() {
    // The map is a member and is rebuilt on each call, so iterators and presets taken from an
    // earlier result must not be relied on after the next call.
    hero_skill_presets.clear();
    const Ref<Hero> hero = Hero::current();
    // With no current hero the id is 0, and the slots are still filled under that id.
    const int heroId = hero ? hero->id() : 0;
    for (int slot = 1; slot <= MAX_SKILL_PRESET_SLOTS; ++slot) {
        const Ref<HeroSkillPreset> preset = HeroSkillPreset::SafeGet(heroId, slot);
        // The default preset gives each slot an entry, so a list can show all ten without null
        // checks.
        hero_skill_presets[slot] = preset ? preset : HeroSkillPreset::CreateDefaultSkillPreset(heroId, slot);
    }
    return hero_skill_presets;
}

void HeroSkillPresetController::equipPresetFromSlot(UIDocument* document, std::optional<int> heroPresetSlotId,
                                                    int skillPresetSlotId, NetCallback callback) {
    const auto& presets = getAllPresets();
    const auto found = presets.find(skillPresetSlotId);
    // A slot outside 1 to 10, such as 11, has no entry and is treated as empty, which ends in the
    // error popup if the slot passes the lock check.
    const bool empty = found == presets.end() || found->second->isEmptyPreset();
    // The closure holds this reference so that the document is still there when the player
    // confirms later.
    Ref<rml::Document> owner(document);
    auto equip = [owner, heroPresetSlotId, skillPresetSlotId, callback = std::move(callback)] {
        // Only a hero preset slot above 0 selects the preset action. An absent value and 0 both
        // equip onto the hero, and that request carries no hero preset slot.
        NetRequest request = heroPresetSlotId && *heroPresetSlotId > 0
                                 ? NetRequest{.controller = "hero",
                                              .action = "equip_hero_skill_preset_to_preset",
                                              .params = {{"hero_preset_slot_id", *heroPresetSlotId},
                                                         {"hero_skill_preset_slot_id", skillPresetSlotId}}}
                                 : NetRequest{.controller = "hero",
                                              .action = "equip_hero_skill_preset_to_hero",
                                              .params = {{"hero_skill_preset_slot_id", skillPresetSlotId}}};
        // The closure is not mutable, so the callback is copied rather than moved and stays usable
        // within it.
        request.callback = callback;
        sendThrough(owner.get(), std::move(request));
    };
    equipChecked(HeroSkillPreset::IsSlotUnlocked(skillPresetSlotId), empty, "hero_skill_preset_error",
                 "hero_skill_preset_empty", "equip_skill_preset_title", "equip_skill_preset_desc", std::move(equip));
}

// Unlike the hero's list, this map is built locally and returned by value, so the caller owns it
// and later calls leave it alone.
std::map<int, Ref<BeastSkillPreset>> BeastSkillPresetController::GetAllPresets(const SyncedBeastUnit& beast) {
    std::map<int, Ref<BeastSkillPreset>> presets;
    for (int slot = 1; slot <= MAX_SKILL_PRESET_SLOTS; ++slot) {
        const Ref<BeastSkillPreset> preset = BeastSkillPreset::SafeGet(beast.beast_id(), slot);
        presets[slot] = preset ? preset : BeastSkillPreset::CreateDefaultSkillPreset(beast.beast_id(), slot);
    }
    return presets;
}

void BeastSkillPresetController::EquipPresetFromSlot(UIDocument* requester, const SyncedBeastUnit& beast, int slotId,
                                                     NetCallback callback) {
    const std::map<int, Ref<BeastSkillPreset>> presets = GetAllPresets(beast);
    const auto found = presets.find(slotId);
    const bool empty = found == presets.end() || found->second->isEmptyPreset();
    Ref<rml::Document> owner(requester);
    // The beast's id is copied into the closure because the beast is only a reference, which may
    // no longer be valid when the confirmation comes.
    auto equip = [owner, beastId = beast.beast_id(), slotId, callback = std::move(callback)] {
        NetRequest request{.controller = "beast",
                           .action = "equip_skill_preset_to_beast",
                           .params = {{"beast_id", beastId}, {"skill_preset_slot_id", slotId}}};
        request.callback = callback;
        sendThrough(owner.get(), std::move(request));
    };
    // The lock check needs the beast as well as the slot, so it is evaluated now and not again on
    // confirmation.
    equipChecked(BeastSkillPreset::IsSlotUnlocked(beast, slotId), empty, "beast_skill_preset_error",
                 "beast_skill_preset_empty", "beast_equip_skill_preset_title", "beast_equip_skill_preset_desc",
                 std::move(equip));
}

} // namespace veldrane
