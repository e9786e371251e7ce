/*
 * Routes requests to build, upgrade, inspect or list buildings to the right document. The
 * configured constants decide which pages are used and whether they open as popups or on the
 * document stack, and open() carries that out. OpenBuildOrUpgradePopup() joins the pieces: it
 * finds a standing building or a slot for a new one, then goes to the slot's lock document, the
 * standing building or the build page.
 */
#include "game/buildings/screens/BuildingRouting.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingHeaderContext.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/rules/flows/RequirementFlow.h"
#include "game/world/tiles/TileExpansion.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"

namespace veldrane::BuildingUtils {

namespace {

using namespace BuildingUtilsVariant;

// Takes the data by value, as the page's own entries are written into it. Where both have a key,
// the page's value wins.
void open(const ConstructionPage& page, Value data) {
    const Value extra = page.pageData ? page.pageData() : Value();
    for (const auto& [key, value] : extra.fields())
        data.set(key, value);
    const Ref<rml::Document> document =
        page.asPopup ? Popup::Load(page.document, data) : pushDocument(page.document, data);
    // A page without a view name is finished once its document is open. Otherwise the view gets a
    // closing callback that matches the way the document was opened, and copies the page
    // description for later use.
    if (!document || page.viewName.empty())
        return;
    PageView::BindView(document, page.viewName, [page] { page.asPopup ? Popup::Close(page.document) : popDocument(); });
}

// The upgrade page comes before the context menu if a building qualifies for both. The menu gets
// only the slot, so hide_content matters to the other two branches alone.
void openStanding(const CityBuildingViewModel& model) {
    Value data = model.toValue();
    data.set("hide_content"_k, true);
    if (model.goToUpgrade)
        showUpgradeBuilding(data);
    else if (model.hasContextGroup)
        CityScene::GetInstance()->openBuildingContextUI(model.slot);
    else
        BuildingDocuments::TryShow(model.uid, data);
}

} // namespace

// Coming-soon kinds are caught first and never reach the hook. The hook may be unset, and if it
// returns true it has dealt with the request and the standard page stays closed.
void showBuildNewBuilding(const Value& data) {
    if (collections::contains(COMING_SOON_UIDS, data["uid"_k].text()))
        Popup::LoadModal("building_comingsoon_popup.rml", data);
    else if (!HandleNewBuilding || !HandleNewBuilding(data))
        open(NEW_BUILDING_PAGE, data);
}

// The kind is read from building_uid here, while the build and info functions read uid.
void showUnlockBuilding(const Value& data) {
    BuildingDocuments::TryShow(data["building_uid"_k].text(), data);
}

void showUpgradeBuilding(const Value& data) {
    open(UPGRADE_BUILDING_PAGE, data);
}

// Gives data only if exactly one kind fits the slot. None, or two and more, give an empty Value,
// which sends showBuildingList() to the list.
Value getBuildingData(int slot_id) {
    const std::vector<const Building*> kinds = Building::GetAllForSlot(slot_id);
    if (kinds.size() != 1)
        return {};
    return {{"uid", kinds.front()->uid()}, {"slot_id", slot_id}};
}

// A list with a single choice is skipped, and that kind's build page opens at once. This shortcut
// applies only while the constant allows it.
void showBuildingList(int slot_id) {
    if (const Value onlyKind = SHOW_BUILD_NEW_BUILDING ? getBuildingData(slot_id) : Value())
        showBuildNewBuilding(onlyKind);
    else
        pushDocument("build_list.rml", {{"slot_id", slot_id}});
}

bool ShouldShowBuildingInformationPage(std::string_view uid) {
    return !collections::contains(BUILDING_INFO_BLACKLIST, uid);
}

// Expansions are settled before the table is searched, as their uids belong to another lookup. An
// entry with an empty rml_name must have a custom_doc, since that is called to get the name.
// Nothing is returned for a kind that is not in the table.
std::optional<InfoDocument> GetInfoRMLName(const Value& data) {
    const std::string uid = data["uid"_k].text();
    if (BuildingHeaderContext::GetContext(data).isExpansion())
        return InfoDocument{std::string(TileExpansionUtils::GetInfoRMLName(uid))};
    const InfoEntry* entry = collections::findIf(RML_TABLE, [&](const InfoEntry& each) { return each.uid == uid; });
    if (!entry)
        return std::nullopt;
    return InfoDocument{std::string(entry->rml_name.empty() ? entry->custom_doc() : entry->rml_name), entry->mvc};
}

void ShowInfo(const Value& data) {
    const std::string uid = data["uid"_k].text();
    // Blacklisted kinds and locked buildings show nothing at all, not even an error.
    if (!ShouldShowBuildingInformationPage(uid) || data["building_locked"_k])
        return;
    // A kind without an entry gets the general information page.
    const InfoDocument info = GetInfoRMLName(data).value_or(InfoDocument{std::string(kInfoPage)});
    // A view page needs a title, taken from the static data and left empty if the uid is unknown.
    // The modal setting has no effect on these pages.
    if (info.isView) {
        const StaticData* kind = StaticData::FetchByUID(uid);
        PageView::PushOnActiveScene(kind ? kind->getName() : "", info.name, data, "v_build_information_popup.rml");
    } else if (LOAD_SHOW_INFO_AS_MODAL) {
        Popup::LoadModal(info.name, data);
    } else {
        pushDocument(info.name, data);
    }
}

// Tries the best choice first: an empty slot, then one that can be unlocked, then whichever slot
// shares the kind's location and holds no building. The last may still be locked, so the caller
// has to test for that.
std::optional<int> FindSlotToBuild(const Building& kind) {
    const Ref<City> city = City::current();
    if (!city)
        return std::nullopt;
    if (const std::optional<int> slot = city->findEmptySlot(kind.uid()))
        return slot;
    if (const std::optional<int> slot = city->findUnlockableSlot(kind.uid()))
        return slot;
    for (const BuildingSlot* slot : BuildingSlot::GetAll()) {
        if (slot->location() == kind.location() && !CityBuildingViewModel::Get(city->getBuildingAtSlot(slot->id())))
            return slot->id();
    }
    return std::nullopt;
}

// The early returns only log, and the player sees nothing. From the slot search on, each outcome
// opens something.
void OpenBuildOrUpgradePopup(std::string_view building_uid) {
    if (building_uid.empty())
        return log::trace("building uid is nil or empty");
    const Building* kind = Building::GetByUID(building_uid);
    if (!kind)
        return log::error("no building found with uid %s", building_uid);
    if (!BuildingSlot::getSlotIdByLocation(kind->location()))
        return log::error("no building slot found for uid %s", building_uid);

    // A standing building brings its own slot; the search for a free one runs only without it.
    const auto model = CityBuildingViewModel::Get(SyncedBuilding::GetFirstByUID(building_uid), true);
    const std::optional<int> slot = model ? model->slot : FindSlotToBuild(*kind);
    if (!slot)
        RequirementFlow::ShowErrorPopup("unlock_slot_no_unlockable_slot");
    else if (BuildingSlot::IsSlotFeatureLocked(BuildingSlot::Get(*slot)))
        BuildingSlot::ShowDocument(*slot);
    else if (model)
        openStanding(*model);
    else
        showBuildNewBuilding({{"uid", building_uid}, {"build_for_free", false}, {"slot_id", *slot}});
}

} // namespace veldrane::BuildingUtils
