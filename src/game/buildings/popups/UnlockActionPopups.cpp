/*
 * Fills three documents about a building that still has to be won: raiders to beat, soldiers to
 * free, or a countdown to an unlock time. Register() ties one loader to each document name, and a
 * loader works from the parameters its document was opened with. Each loader wires the closing
 * buttons, looks up the building and stops if there is none, and then writes its texts. The attack
 * and recruit loaders also read the unlock action of the building, and lines that need it are
 * hidden when it is absent.
 */
#include "game/buildings/popups/UnlockActionPopups.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/military/troops/Unit.h"
#include "platform/app/ServerTime.h"

namespace veldrane::UnlockActionPopups {

namespace {

/// The building that the data describes, and the record of what its level waits for.
struct Held {
    Ref<SyncedBuilding> building;
    const StaticData* action = nullptr;
};

// The two members can be null independently: no building means no action, but a building may also
// have none. Callers therefore stop on a null building and carry on with a null action.
Held heldBy(const Value& data) {
    const Ref<SyncedBuilding> building = data["building"_k].as<SyncedBuilding>();
    return {.building = building, .action = building ? building->getUnlockActionData() : nullptr};
}

std::string nameOf(const SyncedBuilding& building) {
    return localize(building.getName());
}

/// The title names the building, the picture shows it, and OK closes.
void showBuilding(DocumentController& popup, const SyncedBuilding& building) {
    popup.setText("title", nameOf(building));
    popup.setImage("picture", building.getImage());
}

void closeOnOk(DocumentController& popup) {
    popup.closeOnClick("ok");
    popup.closeOnClick("close");
}

/// How strong the raiders are against the player's city, and what the building becomes once they are beaten.
void loadAttack(DocumentController& popup) {
    // Comes before the early return, so the buttons close the popup even when its data names no
    // building.
    closeOnOk(popup);
    const Held held = heldBy(popup.param("data"_k));
    if (!held.building)
        return;
    showBuilding(popup, *held.building);
    popup.setLocalizedText("held", "attack_popup_held",
                           {{"name", nameOf(*held.building)}, {"level", held.building->getLevel()}});
    popup.setLocalizedText("your_power", "attack_popup_your_power",
                           {{"power", NumberFormatter::localize(City::current()->getPower())}});
    // A missing action counts as power 0, which hides the line just as a stated 0 does.
    const double power = held.action ? held.action->number("power"_k) : 0;
    popup.setVisible("their_power", power > 0);
    if (power > 0)
        popup.setLocalizedText("their_power", "attack_popup_their_power",
                               {{"power", NumberFormatter::localize(power)}});

    // Only the first entry is shown. Its key is a building uid and its value the level, so a first
    // entry of x with 3 reads as the name of x at level 3. A reward that was found implies a
    // filled map, which is why begin() can be read again below.
    const CountMap rewards = held.action ? held.action->counts("rewards"_k) : CountMap();
    const Building* reward = rewards.empty() ? nullptr : Building::GetByUID(rewards.begin()->first);
    popup.setVisible("reward", reward != nullptr);
    if (reward)
        popup.setLocalizedText("reward", "attack_popup_reward",
                               {{"name", localize(reward->getName())}, {"level", rewards.begin()->second}});
}

/// Who waits to be freed, and how many would join.
void loadRecruit(DocumentController& popup) {
    closeOnOk(popup);
    const Held held = heldBy(popup.param("data"_k));
    if (!held.building)
        return;
    showBuilding(popup, *held.building);
    popup.setLocalizedText("held", "recruit_popup_held", {{"name", nameOf(*held.building)}});
    const Unit* unit = held.action ? Unit::GetByUID(held.action->text("unit_uid"_k)) : nullptr;
    const double amount = held.action ? held.action->number("amount"_k) : 0;
    // An unknown unit or an amount of 0 hides the line, as both are needed for the sentence.
    popup.setVisible("recruits", unit && amount > 0);
    if (unit && amount > 0)
        popup.setLocalizedText("recruits", "recruit_popup_recruits",
                               {{"amount", NumberFormatter::localize(amount)}, {"unit", localize(unit->getName())}});
}

/// Counts down to the building's unlock time, and says so once it has passed.
void showProgress(DocumentController& popup, const SyncedBuilding& building) {
    // With an unlock time of 1000 and a server time of 940, 60 is left. At exactly 1000 nothing is
    // left and the open text shows.
    const double left = building.unlock_time() - serverTime();
    if (left > 0)
        popup.setLocalizedText("progress", "ascended_city_progress_waiting",
                               {{"name", nameOf(building)}, {"time", TimeFormatter::LocalizeTimeFormat(left)}});
    else
        popup.setLocalizedText("progress", "ascended_city_progress_open", {{"name", nameOf(building)}});
}

void loadProgress(DocumentController& popup) {
    closeOnOk(popup);
    const Ref<SyncedBuilding> building = popup.param("building"_k).as<SyncedBuilding>();
    if (!building)
        return;
    showBuilding(popup, *building);
    // A full page: its name stands in the top bar.
    popup.publish("getTopTitle", [name = nameOf(*building)] { return name; });
    showProgress(popup, *building);
    // The text was written once above and is refreshed from here on. The callback copies the Ref,
    // which keeps the building alive, but holds the popup by reference, so it must not run once
    // the popup is gone.
    popup.every(1, [&popup, building] { showProgress(popup, *building); });
}

} // namespace

void Register() {
    Documents::Register(kAttack, loadAttack);
    Documents::Register(kRecruit, loadRecruit);
    Documents::Register(kProgress, loadProgress);
}

} // namespace veldrane::UnlockActionPopups
