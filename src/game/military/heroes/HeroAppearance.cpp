/*
 * Works out how a hero looks and what gear it wears. The art getters turn a portrait row and a
 * gender into a file name through derived(), and _updateHeroParams() stores the results as fields
 * on the hero, where GetIcon() later reads two of them. For gear, SlotIsUnlocked() holds the slot
 * rule, CheckEquipment() walks the empire's items and takes off those that break it, and
 * getEquippedSetLevel() counts set pieces over getAllEquipment(). Taking an item off shows locally
 * before the server has answered.
 */
#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"
#include "game/city/buffs/CityBuff.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroController.h"
#include "game/military/heroes/HeroLevel.h"

namespace veldrane {

namespace {

// Anything other than MALE, an empty string included, selects the female columns.
std::string genderPrefix(std::string_view gender) {
    return gender == Hero::MALE ? "male_" : "female_";
}

std::string column(const HeroPortrait& row, std::string_view gender, std::string_view name) {
    return row.text(Key(genderPrefix(gender) + std::string(name)));
}

/// The default form, unless the override column is not empty.
std::optional<std::string> derived(const HeroPortrait* row, std::string_view gender, std::string defaultName,
                                   std::string_view overrideColumn) {
    // The arguments are built before this test runs, so callers must check the row themselves
    // before they read a column for the default name.
    if (!row)
        return std::nullopt;
    const std::string replacement = column(*row, gender, overrideColumn);
    return replacement.empty() ? defaultName : replacement;
}

} // namespace

// With "knight" in male_prefix and an empty male_avatar, a male hero gets
// "hero_avatar_knight.png"; a filled male_avatar is returned as it stands, with nothing added.
std::optional<std::string> Hero::GetHeroAvatar(const HeroPortrait* row, std::string_view gender) {
    return derived(row, gender, row ? "hero_avatar_" + column(*row, gender, "prefix") + ".png" : "", "avatar");
}

std::optional<std::string> Hero::GetHeroPortrait(const HeroPortrait* row, std::string_view gender) {
    return derived(row, gender, row ? "hero_portrait_" + column(*row, gender, "prefix") + ".png" : "", "portrait");
}

std::optional<std::string> Hero::GetHeroModel(const HeroPortrait* row, std::string_view gender) {
    return derived(row, gender, row ? column(*row, gender, "model") + ".qddm" : "", "model_2");
}

std::optional<std::string> Hero::GetHeroAnimation(const HeroPortrait* row, std::string_view gender) {
    return derived(row, gender, row ? column(*row, gender, "model") + "_idle.qdsk" : "", "animation");
}

std::optional<std::string> Hero::GetHeroScene(const HeroPortrait* row, std::string_view gender) {
    return derived(row, gender, row ? column(*row, gender, "scene") + ".xml" : "", "scene_2");
}

// There is no default form here, so an empty column gives an empty string, while nullopt still
// means that there is no row.
std::optional<std::string> Hero::GetHeroFullBody(const HeroPortrait* row, std::string_view gender) {
    return derived(row, gender, "", "full_body");
}

// Portrait 1 stands in for an id of 0, so the row lookup in _updateHeroParams() does not ask for
// portrait 0.
int Hero::getPortraitId() const {
    const int id = integer("portrait_id"_k);
    return id == 0 ? 1 : id;
}

std::string Hero::getGender() const {
    const std::string gender = text("gender"_k);
    return gender.empty() ? std::string(FEMALE) : gender;
}

void Hero::writeAppearance(Key key, Value value) {
    if (_bare)
        _values.set(key, std::move(value));
    else
        write(key, std::move(value));
}

// Must run again after portrait_id or gender changes, because the stored names are copies. Without
// a portrait row it returns early and leaves the earlier values in place.
void Hero::_updateHeroParams() {
    const HeroPortrait* row = HeroPortrait::Get(getPortraitId());
    if (!row)
        return;
    const std::string gender = getGender();
    const auto put = [this](Key key, const std::optional<std::string>& name) {
        writeAppearance(key, name.value_or(""));
    };
    writeAppearance("idle"_k, column(*row, gender, "idle") + ".xml");
    writeAppearance("prefix"_k, column(*row, gender, "prefix"));
    put("avatar"_k, GetHeroAvatar(row, gender));
    put("portrait"_k, GetHeroPortrait(row, gender));
    put("model"_k, GetHeroModel(row, gender));
    put("model_idle"_k, GetHeroAnimation(row, gender));
    put("scene"_k, GetHeroScene(row, gender));
    writeAppearance("male_disabled"_k, row->field("male_disabled"_k));
    writeAppearance("female_disabled"_k, row->field("female_disabled"_k));
    // The raw field: an absent or empty gender reads as female here too.
    put("full_body"_k, GetHeroFullBody(row, text("gender"_k)));
}

std::optional<std::string> Hero::GetIcon(const Hero* hero, bool big) {
    // The Ref stays in scope until the return, since the raw pointer used below is taken from it.
    const Ref<Hero> fallback = hero ? nullptr : current();
    if (!hero)
        hero = fallback.get();
    if (!hero)
        return std::nullopt;
    // Captured and dead heroes have one icon for both sizes; `big` matters just for the normal
    // status, which reads the fields that _updateHeroParams() wrote.
    switch (hero->status()) {
    case NORMAL: return hero->text(big ? "full_body"_k : "avatar"_k);
    case CAPTURED: return "captured_icon.png";
    case DEAD: return "executed_icon.png";
    default: return std::nullopt;
    }
}

// Two rule sets. With the feature active, a slot needs its own bonus on the given hero, and a hero
// that is not available has a bonus of 0, so its slots read as locked. Otherwise the hero is not
// consulted, and the third accessory slot alone depends on a city bonus.
bool Hero::SlotIsUnlocked(int slotId, int heroId) {
    const HeroEquipment::Slot* slot = HeroEquipment::Find(slotId);
    if (!slot)
        return false;
    if (GameFeatureProvince::isActive("GearSlotUnlockBonus")) {
        const Ref<Hero> hero = Get(heroId);
        return hero && hero->getHeroBonus(slot->unlockBonus) > 0;
    }
    if (slotId != HeroEquipment::HERO_EQUIPMENT_ACCESSORY3)
        return true;
    const Ref<City> city = City::current();
    return city && city->getCityBonus("unlock_extra_accessory") > 0;
}

void Hero::CheckEquipment() {
    // Without a city the third accessory slot can read as locked, and the pass would strip items
    // from it.
    if (!City::current())
        return;
    for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll())
        CheckEquipmentItem(*item);
}

void Hero::CheckEquipmentItem(EmpireCraftItem& item) {
    if (item.quality() == -1 || item.equip_hero() == 0)
        return;
    const bool slotLocked = !SlotIsUnlocked(item.equip_slot(), item.equip_hero());
    // A gem in a slot that is no longer unlocked takes the whole item off, even where the
    // equipment slot itself is open.
    if (slotLocked || !item.isGemSlotUnlocked(item.getHighestGemSlotUsed()))
        UnequipItem(&item);
}

Promise<> Hero::UnequipItem(const Ref<EmpireCraftItem>& item, RequestOwner owner) {
    // Read before the expectation below sets equip_hero to 0; otherwise the request would name
    // hero 0.
    const int heroId = item->equip_hero();
    // Free at once, so that screens and the next check do not send the request again.
    const Expectation freed = item->_expect({{"equip_hero", 0}});
    return HeroController::UnequipItem(item->equip_slot(), heroId, std::move(owner))
        .next(nullptr, [freed](const Value& reason) -> Promise<> {
            // Puts the item back on the hero, then rejects again so that the caller still sees the
            // failure. On success the expectation is left standing.
            freed.revert();
            return Promise<>::Reject(reason);
        });
}

Ref<EmpireCraftItem> Hero::getEquippedItem(const Value& slotId) const {
    const Fields equipment = row("equipment"_k);
    if (!equipment.exists())
        return nullptr;
    const HeroEquipment::Slot* slot = HeroEquipment::Find(slotId.integer());
    if (!slot)
        return nullptr;
    const Value itemKey = equipment.field(Key(slot->equipmentKey));
    if (!itemKey.isPresent() || itemKey.text().empty())
        return nullptr;
    return EmpireCraftItem::Get(itemKey.text());
}

// Empty slots are skipped, so an index in the result is not a slot number.
std::vector<Ref<EmpireCraftItem>> Hero::getAllEquipment() const {
    if (_bare)
        return _otherEquipment;
    std::vector<Ref<EmpireCraftItem>> items;
    for (const HeroEquipment::Slot& slot : HeroEquipment::kSlots) {
        if (Ref<EmpireCraftItem> item = getEquippedItem(slot.id))
            items.push_back(std::move(item));
    }
    return items;
}

Hero::SetLevel Hero::getEquippedSetLevel(bool checkResearch, bool customLevelling) const {
    if (!row("equipment"_k).exists())
        return {};
    const SetBonusPreview preview = CityBuff::HasSetBonusPreviewBuff();
    std::vector<Ref<EmpireCraftItem>> taken;
    int accessory = 0;
    // Slot order decides which accessory counts as the first, second and third.
    for (const Ref<EmpireCraftItem>& item : getAllEquipment()) {
        if (checkResearch) {
            // Counted before the research test, so an accessory that is dropped still uses up its
            // number: if the first fails, the next is still tested as number 2.
            const std::optional<int> number = item->isAccessory() ? std::optional(++accessory) : std::nullopt;
            if (!preview.active && !CraftSet::HasItemSetResearch(*item, number))
                continue;
        }
        taken.push_back(item);
    }
    // During a preview the buff's own filter takes the place of the research test.
    const CraftSet::ItemFilter filter = preview.active ? Craft::buff_item_filter(preview.uid) : CraftSet::ItemFilter();
    const CraftSet::SetAndCount set = CraftSet::getSetUidAndCount(taken, filter, customLevelling);
    return {.uid = set.uid, .count = set.count};
}

} // namespace veldrane
