/*
 * Keeps the crafting job of a city in step with server data, names what is being made and tells
 * the player when it is done. Updates record the gear type once and predict the end of the job;
 * deletion shows a toast unless the job was cancelled. Naming and the toast work on a plain Job
 * value, so they also serve a job that is only planned.
 */
#include "game/crafting/SyncedCrafting.h"

#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

SyncedCrafting::Job SyncedCrafting::job() const {
    Job job{.city = city(), .item_id = item_id(), .slot_id = integer("slot_id"_k)};
    for (const Value& slot : field("slot_ids"_k).items())
        job.slot_ids.push_back(slot.integer());
    return job;
}

bool SyncedCrafting::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // The gear type is taken from the first accepted update only; later updates leave it alone,
    // even if item_id changes.
    if (!_created) {
        _created = true;
        if (const CraftRecipe* recipe = item_id() != 0 ? CraftRecipe::Get(item_id()) : nullptr)
            _gearType = recipe->item_class();
    }
    // The job stops counting as under way at its end, without waiting for the server.
    if (const std::optional<double> end = ends())
        _predict(*end, {{"starts", false}, {"ends", false}});
    return true;
}

void SyncedCrafting::_delete() {
    // The toast reads this record's fields, so it comes before the base class deletes.
    if (!_cancelled)
        doToast();
    SyncedData::_delete();
}

bool SyncedCrafting::isCrafting() const {
    return starts() && ends() && *ends() > serverTime();
}

// A recipe job is named after its output. Other jobs look up the item in slot_id and use the set's
// name when several slots are listed, or else build a name from the item's parts. Anything not
// found leaves an empty text.
std::string SyncedCrafting::getName(const Job& job) {
    if (isRecipe(job)) {
        const CraftRecipe* recipe = CraftRecipe::Get(job.item_id);
        return recipe ? localize(recipe->output()) : std::string();
    }
    const Ref<EmpireCraftItem> item = EmpireCraftItem::Get(std::to_string(job.slot_id));
    if (!item)
        return {};
    if (isCraftingSet(job)) {
        const CraftSet* set = CraftSet::getSetBy(item->item_id(), item->craft_type());
        return set ? localize(set->text("name"_k)) : std::string();
    }
    std::string adjective;
    std::string output;
    // The stored id decides, not the lookup: an unknown hidden recipe gives an empty name and does
    // not fall back to the core.
    if (const CraftCoreHiddenRecipe* hidden = item->getHiddenRecipe(); item->integer("hidden_recipe_id"_k) != 0) {
        output = hidden ? localize(hidden->text("output_name"_k)) : std::string();
    } else {
        const CraftCore* core = CraftCore::Get(item->item_id());
        const CraftPiece* first = CraftPiece::Get(item->integer("piece1_id"_k));
        output = core ? localize(core->text("output_name"_k)) : std::string();
        adjective = first ? localize(first->adjective()) : std::string();
    }
    return localize("empirecraftitem_name", {{"adjective", adjective}, {"output_name", output}});
}

void SyncedCrafting::doToast(const Job& job) {
    const Ref<City> city = City::Get(job.city);
    Toasts::pushToast(
        "toasts_craft_complete_title",
        DisplayText("toasts_craft_complete_description",
                    {{"city_name", city ? city->text("name"_k) : std::string()}, {"craft_name", getName(job)}}),
        "crafting_icon.png", {}, [] { pushDocument("crafting_equipment.rml", Value::map()); });
}

// Jobs without a recipe and relic recipes share the core speed-up; other recipes, including
// unknown ones, take the normal one.
std::string_view SyncedCrafting::getAdditionalSpeedUpType() const {
    if (!isRecipe())
        return FavorItemConstants::kTypeEmpireCraftCoreSpeedup;
    const CraftRecipe* recipe = CraftRecipe::Get(item_id());
    return recipe && recipe->item_class() == CraftRecipe::kRelicGear
               ? FavorItemConstants::kTypeEmpireCraftCoreSpeedup
               : FavorItemConstants::kTypeEmpireCraftNormalSpeedup;
}

Value SyncedCrafting::getField(Key key) const {
    if (key == "city"_k)
        return city();
    if (key == "cancelled"_k)
        return _cancelled;
    // An absent gear type reads as false.
    if (key == "gear_type"_k)
        return _gearType ? Value(*_gearType) : Value(false);
    return SyncedData::getField(key);
}

} // namespace veldrane
