/*
 * Answers what a boost preset holds and whether it can be used, and sends the player's changes to
 * the server. Reads go from the categories, whose bonuses set the number of slots, to the synced
 * item of each slot and on to its catalogue item and buff. Changes pass through one send function,
 * guarded by a flag in the shared state. Placing an item or activating a preset first looks for
 * clashes and, if there are some, asks the player and calls itself again with overwrite set.
 * Nothing is changed locally when a request goes out; the records follow through synced updates.
 */
#include "game/items/presets/EmpireBoostPreset.h"

#include "base/Sort.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/City.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/buffs/EmpireBuff.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "platform/rml/Document.h"

#include <algorithm>

namespace veldrane {

namespace {

// Picks the controller's call: Queued uses netRequest, for edits to a single slot, and Waiting
// uses waitRequest, for activating, resetting and naming.
enum class Sending { Queued, Waiting };

// Runs on success and on failure alike. If an error left the flag set, send would drop all later
// changes.
void onFinishRequest() {
    EmpireBoostPreset::state().hasActiveRequest = false;
}

/// No page owns the request: its end must be heard even when the page has gone.
void send(Sending way, std::string action, Value params) {
    // Reads the old flag and sets it in one step, before the request is handed over, so a reply
    // that comes at once still clears it afterwards.
    if (std::exchange(EmpireBoostPreset::state().hasActiveRequest, true))
        return;
    NetRequest request{.controller = "boost_preset",
                       .action = std::move(action),
                       .params = std::move(params),
                       .callback = [](const Value&) { onFinishRequest(); },
                       ._onError = [](const NetError&) { onFinishRequest(); }};
    if (way == Sending::Waiting)
        NetController::GetInstance().waitRequest(std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

// Serves as a plain notice when replace is empty, and as a question when it is set: the ok button
// then reads replace and runs the function.
void warn(std::string_view content, std::function<void()> replace) {
    CommonPopups::Confirm({.title = CommonPopups::kNoticeTitle,
                           .content = content,
                           .cancel_title = "btn_cancel",
                           .ok_title = replace ? "btn_replace" : "btn_ok",
                           .ok_func = replace});
}

const Buff* buffOf(const FavorItem* item) {
    return item ? item->getBuff() : nullptr;
}

// A stack can be listed for the city with no buffs left in it, which doesn't count as in use. The
// empire side reads an index that getStackStatus rebuilds first.
bool isStackInUse(const std::string& stack) {
    const auto inCity = CityBuff::GetBuffsByStack(stack);
    return (inCity && !inCity->empty()) || EmpireBuff::all_buffs_by_stack().contains(stack);
}

// Expects at least one clash or missing item, as Activate ensures. With nothing missing there must
// then be a running boost, so only the other two cases need a look at current.
std::string_view replacementWarning(const EmpireBoostPreset::StackStatus& status) {
    if (status.missing == 0)
        return "has_already_duplicated_active_boost";
    return status.current == 0 ? "missing_some_items_for_activating_boost_preset"
                               : "has_duplicated_boost_and_missing_some_items_for_boost_preset";
}

} // namespace

std::vector<std::string> BoostPresetCategory::getStacks() const {
    std::vector<std::string> names;
    for (const auto& [name, unused] : counts("stacks"_k))
        names.push_back(name);
    return names;
}

double BoostPresetCategory::getMaxSlotCount() const {
    return City::current()->getHeroBonus(text("bonus_uid"_k));
}

// Goes by category, then by slot number, and skips slots without a record. Items in slots above
// the current bonus are left out too, so the status counts and the duplicate check don't see them.
EmpireBoostPresetItem::List EmpireBoostPresetItem::GetByPresetId(int preset_id, std::optional<int> category_id) {
    List items;
    for (const BoostPresetCategory* category : BoostPresetCategory::GetAll()) {
        if (category_id && category->id() != *category_id)
            continue;
        // The bonus need not be whole: 2.5 gives slots 1 and 2.
        for (int slot = 1; slot <= category->getMaxSlotCount(); ++slot) {
            if (const auto item = Get(preset_id, category->id(), slot))
                items.push_back(item);
        }
    }
    return items;
}

// The type is checked first because item_id is a catalogue id only for consumables; for another
// type it could match an unrelated item.
const FavorItem* EmpireBoostPresetItem::getFavorItem() const {
    return integer("item_type"_k) == ITEM_TYPE_CONSUMABLE ? FavorItem::Get(item_id()) : nullptr;
}

bool EmpireBoostPreset::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // Only an active preset is noted, so last_active keeps its value after that preset stops being
    // active.
    if (number("is_active"_k) > 0)
        state().last_active = preset_id();
    return true;
}

double EmpireBoostPreset::GetMax() {
    const Ref<City> city = City::current();
    return city ? city->getHeroBonus(UNLOCK_BONUS) : 0;
}

std::vector<EmpireBoostPreset::Slot> EmpireBoostPreset::GetCategorySlots(int preset_id, int category_id) {
    const BoostPresetCategory* category = BoostPresetCategory::Get(category_id);
    std::vector<Slot> slots;
    // An unknown category ends the loop at once and gives an empty list.
    for (int slot = 1; category && slot <= category->getMaxSlotCount(); ++slot) {
        const auto item = EmpireBoostPresetItem::Get(preset_id, category_id, slot);
        slots.push_back({slot, !item, item ? item->getFavorItem() : nullptr});
    }
    // False sorts ahead of true. Each entry carries its slot_id, as its position no longer tells
    // which slot it is.
    sortBy(slots, [](const Slot& slot) { return slot.is_empty; });
    return slots;
}

void EmpireBoostPreset::OpenEditPage() {
    pushDocument(EDIT_PAGE);
}

void EmpireBoostPreset::SetBoostItem(Placement placement) {
    const Ref<EmpireBoostPreset> preset = Get(placement.preset_id);
    if (preset && !placement.overwrite && placement.item_type == EmpireBoostPresetItem::ITEM_TYPE_CONSUMABLE &&
        preset->hasDuplicatedBoostStack(placement.item_id, placement.category_id)) {
        // Set before the lambda copies the placement. The confirmed call then skips the duplicate
        // check and tells the server to overwrite; otherwise the question would come up again.
        placement.overwrite = true;
        warn("found_duplicated_boost_preset_item", [placement] { SetBoostItem(placement); });
        return;
    }
    send(Sending::Queued, "set_boost",
         {{"preset_id", placement.preset_id},
          {"category_id", placement.category_id},
          {"slot_id", placement.slot_id},
          {"item_id", placement.item_id},
          {"item_type", placement.item_type},
          {"overwrite", placement.overwrite}});
}

void EmpireBoostPreset::Activate(const Ref<rml::Document>& document, int preset_id, bool overwrite) {
    const Ref<EmpireBoostPreset> preset = Get(preset_id);
    if (!document || !preset)
        return;
    // With overwrite the counts stay at zero, so both warnings are passed over and the request
    // goes out.
    const StackStatus status = overwrite ? StackStatus() : preset->getStackStatus();
    // With three filled slots, three missing items end in a notice that offers no way on, while
    // one missing item asks whether to go ahead. The test for total keeps a blank status, where
    // missing equals total at 0, from counting as everything missing.
    if (status.total > 0 && status.missing == status.total)
        warn("not_enough_items_for_activating_boost_preset", {});
    else if (status.current > 0 || status.missing > 0)
        warn(replacementWarning(status), [document, preset_id] { Activate(document, preset_id, true); });
    else
        send(Sending::Waiting, "activate_preset", {{"preset_id", preset_id}, {"overwrite", overwrite}});
}

void EmpireBoostPreset::Reset(const Ref<rml::Document>& document, int preset_id) {
    if (document && Get(preset_id))
        send(Sending::Waiting, "reset", {{"preset_id", preset_id}});
}

void EmpireBoostPreset::SetName(const Ref<rml::Document>& document, int preset_id, std::string_view name) {
    if (document)
        send(Sending::Waiting, "set_description", {{"preset_id", preset_id}, {"description", name}});
}

// Applies to the preset that is selected at the moment of this call.
void EmpireBoostPreset::SetNameOnSelectedPreset(const Ref<rml::Document>& document, std::string_view desc) {
    SetName(document, state().selected, desc);
}

EmpireBoostPresetItem::List EmpireBoostPreset::getItems(std::optional<int> category_id) const {
    return EmpireBoostPresetItem::GetByPresetId(preset_id(), category_id);
}

EmpireBoostPresetItem::List EmpireBoostPreset::filledSlots() const {
    EmpireBoostPresetItem::List slots = getItems();
    // A record can remain for a slot that holds nothing, with item_id 0.
    std::erase_if(slots, [](const auto& slot) { return slot->item_id() == 0; });
    return slots;
}

void EmpireBoostPreset::removeBoostItem(int category_id, int slot_id) const {
    send(Sending::Queued, "remove_boost",
         {{"preset_id", preset_id()}, {"category_id", category_id}, {"slot_id", slot_id}});
}

// Two boosts clash when their buffs share at least one stack name. Only the given category is
// searched, and items without a buff never clash.
bool EmpireBoostPreset::hasDuplicatedBoostStack(int item_id, int category_id) const {
    const Buff* chosen = buffOf(FavorItem::Get(item_id));
    return chosen && std::ranges::any_of(getItems(category_id), [&](const auto& slot) {
               const Buff* placed = buffOf(slot->getFavorItem());
               return placed &&
                      std::ranges::any_of(chosen->stack(), [&](const auto& name) { return placed->hasStack(name); });
           });
}

EmpireBoostPreset::Status EmpireBoostPreset::getStatus() const {
    Status status;
    for (const auto& slot : filledSlots()) {
        const FavorItem* item = slot->getFavorItem();
        ++status.total;
        // The condition adds 1 or 0. A slot whose item is not a known consumable still counts
        // towards total but can't be active.
        status.active += item && Buff::HasActiveBuff(item->buffUid());
    }
    return status;
}

EmpireBoostPreset::StackStatus EmpireBoostPreset::getStackStatus() const {
    // isStackInUse reads this index for every slot below, so it has to be current before the loop
    // starts.
    EmpireBuff::rebuildIndex();
    StackStatus status;
    for (const auto& slot : filledSlots()) {
        ++status.total;
        if (const Buff* buff = buffOf(slot->getFavorItem())) {
            // One slot can raise both counts, when its stack is in use and its item has run out. A
            // slot without a buff raises only total.
            status.current += std::ranges::any_of(buff->stack(), isStackInUse);
            status.missing += EmpireInventory::CountItemById(slot->item_id()) <= 0;
        }
    }
    return status;
}

} // namespace veldrane
