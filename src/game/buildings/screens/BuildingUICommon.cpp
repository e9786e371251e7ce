/*
 * Holds back an upgrade until the player has accepted its warnings, offers a way out when the
 * build queue is full, and shades rows of cells. A warning is a function that opens one popup and
 * takes the handler for its button, so message boxes and banners can wait in one list.
 * ShowUpgradeWarningPopups() fills that list from the current level and the next level's data,
 * then showInTurn() opens the popups one after another. The caller's callback runs after a yes to
 * the last of them, or at once when there are none.
 */
#include "game/buildings/screens/BuildingUICommon.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/world/provinces/Teleportation.h"

namespace veldrane {

// A record that names no feature counts as enabled.
bool BannerPopupData::isFeatureEnabled() const {
    const std::optional<std::string> feature = nonEmptyText("feature"_k);
    return !feature || GameFeatureProvince::isActive(*feature);
}

Value BannerPopupData::toPopupParams() const {
    return {{"title", text("title"_k)},
            {"description", text("description"_k)},
            {"message", text("message"_k)},
            {"banner_image", text("banner_image"_k)}};
}

namespace BuildingUICommon {

namespace {

constexpr int kLastBeginnerLevel = 5;
constexpr int kConfirmButton = 1;

using OnButton = std::function<void(int index)>;
using Warning = std::function<void(OnButton)>;

Warning message(std::string_view title, DisplayText description) {
    return [=](OnButton onButton) {
        // The order of the buttons matters: cancel is index 0 and yes is index 1, the index that
        // kConfirmButton stands for.
        CommonPopups::Message({.title = title,
                               .description = description,
                               .buttons = {{.text = "btn_cancel", .styleClass = "cancel"}, {.text = "btn_yes"}},
                               .callback = std::move(onButton)});
    };
}

// Keeps a reference to the record, which must therefore outlive the warning. The parameters are
// read when the popup's turn comes.
Warning banner(const BannerPopupData& data) {
    return [&data](OnButton onButton) {
        Value params = data.toPopupParams();
        params.set("callback"_k, Value::function([onButton](Arguments pressed) { onButton(pressed[0].integer()); }));
        Popup::LoadModal(kBannerWarning, params);
    };
}

// Matches the gate's own level and none above it. A gate of zero or less never matches.
bool isGateLevel(Key constant, int level) {
    const double gate = SheetConstants::GetNumber("USER", constant);
    return gate > 0 && gate == level;
}

std::vector<Warning> strongholdWarnings(int level) {
    std::vector<Warning> warnings;
    if (const double count = EmpireInventory::CountItem("pi_new_epic_teleport");
        level == kLastBeginnerLevel && count > 0)
        warnings.push_back(
            message("lost_beginner_teleport_notice_title", {"lost_beginner_teleport_notice_desc", {{"count", count}}}));
    // The text names the level to be reached: with a gate of 7, the warning comes up at level 7
    // and speaks of level 8.
    if (ProvinceTeleportHelper::isInviteFeatureAvailable() && isGateLevel("PROVINCE_INVITE_RECEIVE_LEVEL_GATE", level))
        warnings.push_back(
            message("lost_province_invite_notice_title", {"lost_province_invite_notice_desc", {{"level", level + 1}}}));
    if (ProvinceTeleportHelper::isJoinFeatureAvailable() && isGateLevel("PROVINCE_JOIN_LEVEL_GATE", level)) {
        // The first item of the type stands for all of them. An empty list counts as 0, and a
        // count of 0 gives no warning.
        const ItemList& items = FavorItem::itemsInType(FavorItem::kTypeProvinceJoin);
        if (const double count = items.empty() ? 0 : items.front()->getCount(); count > 0)
            warnings.push_back(message("lost_province_join_notice_title",
                                       {"lost_province_join_notice_desc", {{"level", level + 1}, {"count", count}}}));
    }
    return warnings;
}

void showInTurn(std::vector<Warning> warnings, std::function<void()> callback) {
    if (warnings.empty())
        return callback();
    // Copied out first, because the erase destroys the list's own function.
    const Warning first = warnings.front();
    warnings.erase(warnings.begin());
    // The handler may run after this function has returned, so it owns the remaining warnings and
    // the callback. Any button but yes ends the chain without the callback.
    first([rest = std::move(warnings), callback = std::move(callback)](int button) {
        if (button == kConfirmButton)
            showInTurn(rest, callback);
    });
}

} // namespace

void AlternateChildren(const Ref<rml::Element>& elem) {
    if (!elem)
        return;
    bool light = true;
    for (const Ref<rml::Element>& child : elem->Children()) {
        // A child without a cell uses up no shade: of cell, no cell, cell, the two cells come out
        // light and dark.
        if (const Ref<rml::Element> cell = Subtree(child).find("cell")) {
            // Setting both classes clears the former shade of a row that has moved.
            cell->SetClass(kLightRow, light);
            cell->SetClass(kDarkRow, !light);
            light = !light;
        }
    }
}

bool ShowBuildQueuePopup() {
    const Ref<City> city = City::current();
    if (!city->isBuildQueueFull(true))
        return false;
    // The item is tried only while the feature is active. The popup opens when the feature is off
    // or no item was used.
    if (!GameFeatureProvince::isActive("BuildQueueIconFeature") || !Building::UseBuildQueueItem())
        Popup::LoadModal(BuildingPopups::kQueueFull,
                         {{"building", city->getBuildingInProgressBy(City::BuildingTime::Ends, true)}});
    return true;
}

void ShowUpgradeWarningPopups(std::string_view uid, int level, std::function<void()> callback) {
    std::vector<Warning> warnings;
    if (uid == Building::kStrongholdUid)
        warnings = strongholdWarnings(level);
    // The key belongs to the level being started: an upgrade from 4 reads the data of level 5. Its
    // banner comes after the stronghold warnings.
    const auto key = Building::GetLevel(uid, level + 1).nonEmptyText("pre_upgrade_popup_key"_k);
    if (const BannerPopupData* data = key ? BannerPopupData::Get(*key) : nullptr; data && data->isFeatureEnabled())
        warnings.push_back(banner(*data));
    showInTurn(std::move(warnings), std::move(callback));
}

} // namespace BuildingUICommon

} // namespace veldrane
