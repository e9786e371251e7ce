/*
 * Hooks the alliance feature into the game with one call: item uses and requirement checks first,
 * then models and static data, then controllers, popups, pages and goto destinations, and last the
 * handlers of two network messages. Nothing here runs until Register is called. The handlers pass
 * the data of each message on to the controller that owns the subject and keep no state of their
 * own.
 */
#include "game/alliance/Register.h"

#include "framework/core/controllers/BaseController.h"
#include "framework/data/StaticData.h"
#include "framework/net/Net.h"
#include "framework/ui/documents/Documents.h"
#include "game/alliance/Alliance.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceCreatureStreak.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/AllianceItemUses.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/AllianceRequirementChecks.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/groups/AllianceGroupModels.h"
#include "game/alliance/screens/AllianceHomeVariants.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/alliance/war/AllianceBattleMark.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/alliance/war/TerritoryBuilding.h"
#include "game/social/chat/ProfileImages.h"

namespace veldrane::AllianceFeature {

void Register() {
    AllianceItemUses::Register();
    AllianceRequirementChecks::Register();
    AllianceRank::Subclass();
    Alliance::_subclass();
    AllianceGroup::_subclass();
    AllianceGroupMember::_subclass();
    AllianceGroupInvite::_subclass();
    AllianceGroupRequest::_subclass();
    AllianceGroupMemberRank::Subclass();
    AllianceGroupStaticEmblem::Subclass();
    StaticData::Subclass(AclBase::kSheet);
    // A WatchCurrent call follows the _subclass call of the same class, here and for the creature
    // streak below; keep that order when adding a model.
    AllianceGroup::WatchCurrent();
    AllianceGroupMember::WatchCurrent();
    AllianceTerritoryBuilding::_subclass();
    AllianceBattleMark::_subclass();
    AllianceCreatureStreak::_subclass();
    AllianceCreatureStreak::WatchCurrent();
    // Data without a class of its own here is registered by name alone, so a misspelt string would
    // not be caught at compile time.
    StaticData::Subclass("AllianceWarSlotCost");
    TerritoryBuilding::Subclass();
    StaticData::Subclass("TerritoryCategory");
    StaticData::Subclass("AllianceResearchCategoryLimit");
    AllianceResearch::_subclass();
    AllianceResearchFavorDonation::Subclass();
    AllianceResearchLimit::Subclass();
    // The players' pictures, which member rows, helps and mail show.
    ProfileImages::Subclass();
    StaticData::Subclass("AllianceGroupWarSlotCost");
    Controllers::Register<AllianceController, AllianceWarController>();
    AllianceScreens::RegisterPopups();
    AllianceScreens::RegisterPages();
    AllianceScreens::RegisterManagementPages();
    AllianceScreens::RegisterTradePages();
    AllianceScreens::RegisterWarPages();
    AllianceScreens::RegisterBattleMarkPages();
    AllianceScreens::RegisterTerritoryPages();
    AllianceScreens::RegisterGroupPages();
    AllianceScreens::RegisterGroupSettingsPage();
    GotoManager::Register<AllianceGotoDestination>();
    Documents::RegisterPlaceholder("alliance_store_root.rml");
    // The login's answer brings the record before the controllers are made.
    Net::setMessageHandler("alliance", [](const Net::Message& message) {
        // The controller is fetched when a message arrives, not when the handler is set, so the
        // handler can be installed before the controller exists.
        AllianceController::GetInstance().handleAllianceMessage(message.data);
    });
    Net::setMessageHandler("alliance_war", [](const Net::Message& message) {
        // War messages have a name and a controller of their own, and do not pass through
        // AllianceController here.
        AllianceWarController::GetInstance().handleAllianceWarMessage(message.data);
    });
}

} // namespace veldrane::AllianceFeature
