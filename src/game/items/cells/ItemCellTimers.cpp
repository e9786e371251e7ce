/*
 * Runs the timer-related actions of an item cell: using a free speed-up, asking the alliance for
 * help and splitting a speed-up into smaller ones. A free speed-up marks the record as requesting
 * until the answer is in. Splitting takes two steps: one popup is opened with the id of the split
 * option in its data, and the confirmation reads that id back from its document before it sends
 * the request.
 */
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/GameUtils.h"
#include "game/app/Globals.h"
#include "game/app/PlayerContext.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/military/troops/Unit.h"
#include "game/store/chests/CertificateDeposit.h"
#include "platform/app/ZRTimer.h"

namespace veldrane::ItemCellHelper {

namespace {

constexpr double kErrorPause = 0.2;

// Attached to the page because the timer has to outlive the error callback that starts it.
struct FreeSpeedupError final : Object {
    ScopedTimer freespeedup_error_timer;
};

// Open documents are closed first, but only while the navigation scene is the active one;
// elsewhere the treasury is simply tried on top.
void returnToSpeedupTreasury(const Value&) {
    if (SceneManager::GetInstance().getActiveSceneName() == UINavScene::GetName())
        UINavScene::GetInstance()->closeAllDocuments();
    BuildingDocuments::TryShow("building_u_speedup_treasury");
}

} // namespace

void OnFreeSpeedup(ItemCellRecord& record, UIDocument& document) {
    if (!record.city_building || record.city_building->action().empty())
        return;
    record.setRequesting(true);
    // The counted reference keeps the cell alive until the answer, or the timer after an error,
    // clears the flag.
    const auto release = [cell = Ref(&record)] { cell->setRequesting(false); };
    record.city_building->useFreeSpeedup(
        [release](const Value&) {
            BuildingUtils::PushFreeSpeedupToast();
            release();
        },
        [release, page = Weak(&document)](const NetError&) {
            // After an error the cell stays in its requesting state for `kErrorPause` longer. The
            // page is held weakly, so a pending request does not keep it alive.
            if (const Ref<UIDocument> open = page.lock())
                open->attachment<FreeSpeedupError>().freespeedup_error_timer = make<ZRTimer>(kErrorPause, release);
        },
        true);
}

// Building and research targets are read from the page, while the hospital has a fixed location
// id. Any other type gives an empty value, on which `OnHelp` asks for nothing.
Value GetHelpTarget(int helpType, UIDocument& document) {
    switch (helpType) {
    case g_kBuildingHelp: return document.GetData()["speedup_target"_k];
    case g_kResearchHelp: return callScript(&document, "getActiveResearch"_k)["research_id"_k].integer();
    case g_kHospitalHelp: return Unit::LocationId::HOSPITAL;
    default: return {};
    }
}

void OnHelp(const ItemCellRecord& record, UIDocument& document) {
    if (!record.help_type)
        return;
    if (!PlayerContext::hasAlliance()) {
        Popup::LoadModal("alliance_timerhelp_popup.rml");
        return;
    }
    if (const Value target = GetHelpTarget(*record.help_type, document))
        AllianceUtils::requestAndUpdateHelpRML(Ref<rml::Element>(&document), *record.help_type, target.integer(),
                                               false);
}

// `returnItemId` is the speed-up to be got from the split; without a deposit for it no popup
// opens.
void ShowSpeedupSplitOptions(int returnItemId) {
    const CertificateDeposit* option = CertificateDeposit::GetBySplitSpeedupItemId(returnItemId);
    if (!option)
        return;
    loadStorePopup({{"title", "favorpopup_speedup_convert_down"},
                    {"store", kSplitConfirmStore},
                    {"selected_split_data_id", option->id()},
                    {"items_override", Value::listOf(CertificateDeposit::GetSplittableSpeedups(option->id()))},
                    {"tip", localize("speedup_split_confirm_tip")}});
}

// `itemId` is the speed-up picked in the popup, and the document must carry the option that
// `ShowSpeedupSplitOptions` put there.
void ConfirmSpeedupSplit(int itemId, const UIDocument& document) {
    const Value option = document.GetData()["selected_split_data_id"_k];
    if (!option)
        return;
    NetController::GetInstance().netWaitRequest(
        {.controller = "city",
         .action = "split_speedup",
         .params = {{"selected_option_id", option}, {"selected_item_id", itemId}},
         .callback = returnToSpeedupTreasury});
}

} // namespace veldrane::ItemCellHelper
