/*
 * Joins what the player holds to the static definitions that describe it. Stock is grouped by
 * material type, and a set uid is resolved through its CraftSet definition to the empire's record
 * of that set. Potions take another path: GetAll requests them from the server, FromValue turns
 * one entry into a CraftPotion, and the getters look up its vial by item_id on each call. A vial
 * that is not found gives empty text or an empty list, so callers need no null check.
 */
#include "game/crafting/EmpireCraftResource.h"

#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/CraftVial.h"

namespace veldrane {

std::map<std::string, std::vector<OwnedMaterial>> EmpireCraftResource::GetTypeMap() {
    std::map<std::string, std::vector<OwnedMaterial>> byType;
    for (const Ref<EmpireCraftResource>& stock : GetAll()) {
        const CraftResource* material = CraftResource::Get(stock->item_id());
        if (!material)
            continue;
        // Indexing creates the type's entry before the count is checked. Moved inside the check,
        // it would drop a type whose stock is all 0 from the map.
        std::vector<OwnedMaterial>& owned = byType[material->materialType()];
        if (stock->item_count() > 0)
            owned.push_back({material->id(), material->quality(), stock->item_count()});
    }
    return byType;
}

Ref<EmpireCraftSet> EmpireCraftSet::GetBySetUid(std::string_view setUid) {
    if (setUid.empty())
        return nullptr;
    // Records are keyed by the set's id, not its uid, so the definition has to be found first to
    // translate one into the other.
    const CraftSet* set = CraftSet::GetByUID(setUid);
    return set ? Get(set->id()) : nullptr;
}

// The set must be unlocked and have qualities defined for its uid before the hero bonuses count at
// all.
bool EmpireCraftSet::UsePermanentPersistent(std::string_view setUid) {
    if (!GetBySetUid(setUid) || !PersistentSetQualityDef::GetQualitiesByUid(setUid))
        return false;
    const Ref<City> city = City::current();
    if (!city)
        return false;
    // The first two bonuses are summed, so either one is enough, but the permanent bonus is needed
    // as well. Values of 0, 1 and 1 give true; 1, 1 and 0 give false.
    return city->getHeroBonus("unlock_persistent_set_bonuses") + city->getHeroBonus("unlock_craft_set") > 0 &&
           city->getHeroBonus("unlock_permanent_persistent_set") > 0;
}

CraftPotion CraftPotion::FromValue(const Value& entry) {
    const Fields fields(entry);
    return {.item_id = fields.integer("item_id"_k),
            .ingredient1 = fields.integer("ingredient1"_k),
            .quality = fields.optionalInteger("quality"_k),
            .slot_id = fields.optionalInteger("slot_id"_k)};
}

namespace EmpireCraftPotion {

// The payload is handed over as it came, so the caller picks out the entries and converts them.
// Both functions are moved into the request's handlers, and whatever they refer to must still
// exist when the reply arrives.
void GetAll(std::function<void(const Value&)> callback, std::function<void(const Value&)> onError) {
    NetController::GetInstance().netRequest({.controller = "craftpotion",
                                             .action = "get_potions",
                                             .callback =
                                                 [callback = std::move(callback)](const Value& payload) {
                                                     if (callback)
                                                         callback(payload);
                                                 },
                                             ._onError =
                                                 [onError = std::move(onError)](const NetError& error) {
                                                     // The error handler defaults to an empty function,
                                                     // and calling an empty std::function throws, hence
                                                     // the check.
                                                     if (onError)
                                                         onError(error.payload);
                                                 }});
}

int GetMaxNumPotionSlots() {
    return static_cast<int>(SheetConstants::GetNumber("CRAFTING", "POTION_SLOTS_MAX", 12));
}

std::string getName(const CraftPotion& potion) {
    const CraftVial* vial = CraftVial::Get(potion.item_id);
    // The name depends on the ingredient as well as the vial, while the description, image and
    // background come from the vial alone.
    return vial ? vial->getPotionName(CraftIngredient::Get(potion.ingredient1)) : std::string();
}

std::string GetDescription(const CraftPotion& potion) {
    const CraftVial* vial = CraftVial::Get(potion.item_id);
    return vial ? vial->getOutputDescription() : std::string();
}

std::string GetImage(const CraftPotion& potion) {
    const CraftVial* vial = CraftVial::Get(potion.item_id);
    return vial ? vial->getOutputImage() : std::string();
}

std::string GetBackground(const CraftPotion& potion) {
    const CraftVial* vial = CraftVial::Get(potion.item_id);
    return vial ? vial->getBackground() : std::string();
}

std::vector<std::string> GetCategories(const CraftPotion& potion) {
    const CraftVial* vial = CraftVial::Get(potion.item_id);
    return vial ? vial->getCategories() : std::vector<std::string>();
}

double GetDuration(const CraftPotion& potion) {
    const CraftVial* vial = CraftVial::Get(potion.item_id);
    const Ref<City> city = City::current();
    // The hero bonus is added as an amount, not applied as a factor: a vial duration of 3600 with
    // a bonus of 600 gives 4200.
    return (vial ? vial->getOutputDuration() : 0) + (city ? city->getHeroBonus(CraftVial::DURATION_INCREASE) : 0);
}

// Uses the vial's localized output name without the ingredient, so two potions from one vial tie
// here even when getName tells them apart.
std::string GetSortName(const CraftPotion& potion) {
    const CraftVial* vial = CraftVial::Get(potion.item_id);
    return vial ? localize(vial->getOutputName()) : std::string();
}

void Sort(std::vector<CraftPotion>& potions) {
    struct Keyed {
        CraftPotion potion;
        std::string sortName;
    };
    // Each sort name is worked out once, before sorting, because the comparer would otherwise
    // repeat the vial lookup and localization for every comparison.
    std::vector<Keyed> keyed;
    for (const CraftPotion& potion : potions)
        keyed.push_back({potion, GetSortName(potion)});
    stableSort(keyed, [](const Keyed& a, const Keyed& b) {
        if (a.potion.quality && b.potion.quality && *a.potion.quality != *b.potion.quality)
            return *a.potion.quality > *b.potion.quality;
        if (a.sortName != b.sortName)
            return a.sortName < b.sortName;
        if (a.potion.slot_id && b.potion.slot_id && *a.potion.slot_id != *b.potion.slot_id)
            return *a.potion.slot_id < *b.potion.slot_id;
        // A full tie reports neither as smaller, and the stable sort then leaves the two in their
        // incoming order.
        return false;
    });
    for (std::size_t i = 0; i < potions.size(); ++i)
        potions[i] = keyed[i].potion;
}

} // namespace EmpireCraftPotion

} // namespace veldrane
