/*
 * Fills the popups of building actions and wires their buttons; Register ties each document id to
 * the function or class that serves it. A loading function reads the popup's parameters, looks up
 * what they name, writes texts, pictures and rows, and leaves its confirming action with
 * setButtons. Those actions capture copies such as a slot number, so they do not depend on the
 * popup's contents when they run. The popup for a full queue is a class instead, because it must
 * hold its record and keep refreshing while it is open.
 */
#include "game/buildings/popups/BuildingPopups.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/MultiUpgradePopup.h"
#include "game/buildings/popups/NeedRow.h"
#include "game/buildings/screens/BuildingUICommon.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::BuildingPopups {

namespace {

/// The confirming button closes the popup and runs the action; "close" and "cancel" only close it.
void setButtons(DocumentController& popup, std::function<void()> action, std::string_view confirmId = "ok") {
    popup.closeOnClick("close");
    popup.closeOnClick("cancel");
    popup.onClick(confirmId, [&popup, action = std::move(action)] {
        // Closing comes first, so anything the action opens is requested after this popup was told
        // to close.
        popup.close();
        // An empty action is allowed: the stronghold popup passes one, and its button then merely
        // closes.
        if (action)
            action();
    });
}

// The level is passed apart from the building because a running upgrade is shown with the level it
// brings. The picture is the building's present one either way.
void showBuilding(DocumentController& popup, const SyncedBuilding& building, int level) {
    popup.setImage("picture", building.getImage());
    popup.setLocalizedText("name", "building_name_and_level",
                           {{"name", localize(building.getName())}, {"level", level}});
}

void showBuilding(DocumentController& popup, const SyncedBuilding& building) {
    showBuilding(popup, building, building.getLevel());
}

void loadCancel(DocumentController& popup) {
    setButtons(popup, [cancel = popup.param("request_cancel"_k)] { cancel(); });
}

// A true result from ShowBuildQueuePopup ends the attempt and no request goes out. Otherwise the
// pages are closed in the callback, once the server has answered, not when the request leaves.
void demolish(int slot) {
    if (BuildingUICommon::ShowBuildQueuePopup())
        return;
    NetController::GetInstance().netRequest({
        .controller = "city",
        .action = "destroy",
        .params = {{"slot_id", slot}},
        .callback = [](const Value&) { BuildingUtils::ClosePages(City::GetSceneName()); },
    });
}

void loadDemolish(DocumentController& popup) {
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(popup.param("slot"_k).integer());
    const Building* kind = building ? building->getBuilding() : nullptr;
    // `kind` is only looked up through a building, so this one test covers both an empty slot and
    // a building without a definition.
    if (!kind)
        return popup.close();
    const double seconds = kind->getDestructTime(HeroesSourceContext::CreateLegacyContext(), building->getLevel());
    showBuilding(popup, *building);
    popup.setText("time", NumberFormatter::formatTimer(seconds));
    setButtons(popup, [slot = building->slot()] { demolish(slot); });
}

void loadStrongholdLevelUp(DocumentController& popup) {
    const int level = popup.param("level"_k).integer();
    popup.setImage("picture", Building::GetByUID(Building::kStrongholdUid)->getImage(level));
    popup.setLocalizedText("level", "stronghold_levelup_text", {{"level", level}});
    // Several levels at once open what each of them opens.
    const int firstLevel =
        popup.param("previous_level"_k).isPresent() ? popup.param("previous_level"_k).integer() + 1 : level;
    const auto byLevel = Building::GetUnlockedBuildingObjects(Building::kStrongholdUid);
    std::vector<const Building*> unlocked;
    // Both ends are included. With previous_level 4 and level 7, firstLevel is 5 and the loop
    // gathers levels 5, 6 and 7; without previous_level it gathers level 7 alone. Levels that
    // unlock nothing may be missing from the map, which is why it starts from lower_bound and not
    // from an exact find.
    for (auto found = byLevel.lower_bound(firstLevel); found != byLevel.end() && found->first <= level; ++found)
        unlocked.insert(unlocked.end(), found->second.begin(), found->second.end());
    popup.setVisible("unlocks", !unlocked.empty());
    for (const Building* kind : unlocked)
        NeedRow{.image = kind->getImage(), .name = kind->localizedName(), .met = true}.appendTo(popup);
    setButtons(popup, {});
    // Hooked to the closing itself and not to a button, so the notification goes out whichever
    // button closed the popup.
    popup.onClose([] { ZRNotificationCenter::GetInstance().post(kStrongholdLevelUpClosed); });
}

void loadUnlockPlot(DocumentController& popup) {
    popup.setText("title", popup.param("title"_k));
    // The title arrives as finished text, but the description is a key and is localized here.
    popup.setLocalizedText("description", popup.param("desc"_k));
    const CountMap items = Counts::fromValue(popup.param("requirements"_k));
    // An empty list counts as not owned. That keeps the button disabled, and `unlock` below
    // depends on it, since it reads items.begin() without a test.
    bool ownsAll = !items.empty();
    for (const auto& [uid, count] : items) {
        const NeedRow row = NeedRow::OfAmount(uid, count, EmpireInventory::CountItem(uid));
        row.appendTo(popup);
        ownsAll = ownsAll && row.met;
    }
    popup.setEnabled(kUnlockButton, ownsAll);
    // The request has room for one item; the server knows the others from the slot.
    const auto unlock = [items, slot = popup.param("slot_id"_k).integer()] {
        // Sends the entry that the map puts first, with its own count. If its uid belongs to no
        // FavorItem, nothing is sent.
        if (const FavorItem* first = FavorItem::GetByUID(items.begin()->first))
            ExtraBuildingSlot::UnlockSlotWith(slot, first->id(), items.begin()->second);
    };
    setButtons(popup, unlock, kUnlockButton);
}

/// A row of what clearing takes: a building's level, or an amount of a resource.
NeedRow clearingRow(const RequirementRow& row) {
    // Anything but a building is shown as an amount, and a missing `have` counts as 0, so a need
    // of 5 reads as 0 of 5 and is crossed out.
    if (row.type != RequirementKind::kBuilding)
        return NeedRow::OfAmount(row.uid, row.need, row.have.value_or(0));
    // Without a definition the row falls back to the raw uid and no picture. The amount stays
    // empty because the level is already part of the name.
    const Building* kind = Building::GetByUID(row.uid);
    return {.image = kind ? kind->getImage() : std::string(),
            .name = localize("building_name_and_level",
                             {{"name", kind ? kind->localizedName() : row.uid}, {"level", row.need}}),
            .met = row.passed};
}

void loadClearObstacle(DocumentController& popup) {
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(popup.param("slot"_k).integer());
    const Building* kind = building ? building->getBuilding() : nullptr;
    if (!kind || !kind->isObstacle())
        return popup.close();
    const int level = building->getLevel();
    popup.setImage("picture", building->getImage());
    popup.setText("name", kind->localizedName());
    popup.setLocalizedText("description", kind->getDescription(level).value_or(""));
    // Requirements come before costs, and both go into the same list of rows.
    for (const RequirementResult& result : {kind->checkClearRequirements(level), kind->checkClearCosts(level)}) {
        for (const RequirementRow& row : RequirementListUtil::GetOrderedReqArray(result))
            clearingRow(row).appendTo(popup);
    }
    // What is still missing is crossed out above; the server refuses the same.
    popup.setEnabled(kClearButton, kind->hasObstacleClearRequirements(level));
    setButtons(popup, [slot = building->slot()] { BuildingUtils::ClearCityObject(slot); }, kClearButton);
}

/// Shows the work that fills the queue, for as long as it lasts, and offers to hurry it.
class QueueFullPopup final : public DocumentController {
    void onLoad() override {
        _record = param("building"_k).as<SyncedData>();
        _building = _record.as<SyncedBuilding>();
        // The work is read through the record itself, so a building and a tile expansion take the
        // same path from here on.
        _job = dynamic_cast<const ConstructionJob*>(_record.get());
        // Leaving before the bar, the listener and the timer exist lets all of them use _job and
        // _bar without testing for null.
        if (!_job || !_job->ends())
            return close();
        // The work under way is on the level that it brings, one above the level that stands while it upgrades.
        if (_building)
            showBuilding(*this, *_building,
                         _building->isDestroy() ? _building->getLevel() : _building->completedLevel());
        _bar = make<TimeBar>(find("time"), _job->starts().value_or(serverTime()), _job->ends());
        setButtons(*this, [this] { speedUp(); });
        // Moves the bar when the record gets a new start or end. The timer below does not do this:
        // it only checks for the end and sets the button's label.
        own(_record->_addUpdateListener([this] { _bar->updateTimeBar(_job->starts(), _job->ends()); }));
        every(1, [this] { refresh(); });
    }

    void refresh() {
        // The record has no end any more once the work is over, and then there is nothing left to
        // hurry.
        if (!_job->ends())
            return close();
        setLocalizedText("ok", isFree() ? "building_finish_free" : "building_speed_up");
    }

    // A tile expansion has no building and so never counts as free.
    bool isFree() const { return _building && _building->hasFreeUpgrade(); }

    void speedUp() {
        // Asked again at the click, because the label may date from the last tick and the answer
        // can have changed since.
        if (isFree())
            BuildingUtils::FreeUpgrade(*_building);
        else if (_building)
            BuildingUtils::ShowSpeedup({{"slot", _building->slot()}});
        else
            BuildingUtils::ShowSpeedup({{"building", _record}, {"location", "Expansion"}});
    }

    Ref<SyncedData> _record;
    /// The same record; the first is empty for a tile expansion.
    Ref<SyncedBuilding> _building;
    // Borrowed from the object that _record holds, so it is valid only as long as _record keeps
    // that object. Not null once onLoad has passed its check.
    const ConstructionJob* _job = nullptr;
    Ref<TimeBar> _bar;
};

} // namespace

void Register() {
    Documents::Register(kCancel, loadCancel);
    Documents::Register(kDemolish, loadDemolish);
    Documents::Register(kClearObstacle, loadClearObstacle);
    Documents::Register(kStrongholdLevelUp, loadStrongholdLevelUp);
    Documents::Register(kUnlockPlot, loadUnlockPlot);
    Documents::Register<QueueFullPopup>(kQueueFull);
    Documents::Register<MultiUpgradePopup>(kMultiUpgrade);
}

} // namespace veldrane::BuildingPopups
