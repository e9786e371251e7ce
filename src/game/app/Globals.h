#pragma once

#include "base/Runtime.h"
#include "base/Value.h"
#include "framework/core/requests/BulkUpdate.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/GlobalsVariant.h"

#include <array>

namespace veldrane {

/// Names that several features share. The deployment's switches can be read through it as well.
namespace Globals {

using namespace GlobalsVariant;

/// What a requirement is checked against.
inline constexpr std::string_view kTypeRegularCity = "city";
inline constexpr std::string_view kTypeAllianceResearch = "alliance_research";

using veldrane::kReceiveBulkUpdateNotification;
using veldrane::kRequestBulkUpdateNotification;
inline constexpr std::string_view kFavorCostRealtimeUpdateNotification = CommonPopups::kRealtimeUpdateNotification;
inline constexpr std::string_view BATCHMAIL_SYNC_NOTIFICATION = "BATCHMAIL_SYNCED";
/// `mailbox_id`.
inline constexpr std::string_view MAILBOX_UPDATE_NOTIFICATION = "EMAIL_MAILBOX_UPDATED";

inline constexpr std::string_view BADGE_REFERRAL_CODE = "referral_code";

} // namespace Globals

inline constexpr std::string_view g_kAllianceHelpCellRemoveNotification = "RemoveHelpCell";
inline constexpr std::string_view g_kAllianceHelpRequestNotification = "AllianceHelpRequestNotification";

/// The kinds of alliance help, as the server numbers them.
inline constexpr int g_kBuildingHelp = 1;
inline constexpr int g_kResearchHelp = 2;
inline constexpr int g_kHospitalHelp = 4;
inline constexpr double g_kHelpCurrencyTimeSpan = 24 * 60 * 60;

/// The statuses of a quest.
inline constexpr int g_kGiven = 0;
inline constexpr int g_kStarted = 1;
inline constexpr int g_kCompleted = 2;
/// The state of a reward that has been taken.
inline constexpr int g_kClaimed = 1;

inline constexpr std::string_view g_kEmpireQuest = "empire";
inline constexpr std::string_view g_kDailyQuest = "daily";
inline constexpr std::string_view g_kAllianceQuest = "alliance";
inline constexpr std::string_view g_kVipQuest = "vip";
inline constexpr std::string_view g_kSecretGift = "secret";
inline constexpr std::string_view g_kGlobalGift = "global";

/// The style and the text key of each quest quality. Quality 1 is at index 0.
inline constexpr std::array<std::string_view, 6> g_questQuality = {"grey", "white",  "green",
                                                                   "blue", "purple", "orange"};
inline constexpr std::array<std::string_view, 6> g_questQualityNames = {"quest_quality_grey",   "quest_quality_white",
                                                                        "quest_quality_green",  "quest_quality_blue",
                                                                        "quest_quality_purple", "quest_quality_orange"};

/// The record of the player's alliance, which the alliance controller sets; an empty table without one.
struct SharedAlliance final : Singleton<SharedAlliance> {
    Value g_alliance = Value::map();
};

/// The render states of city buildings.
namespace gBuildingStates {

inline constexpr std::string_view kConstructionState = "Construction";
inline constexpr std::string_view kAnimationState = "Animation";
inline constexpr std::string_view kWallState = "Wall";
inline constexpr std::string_view kClothingState = "Clothing";
inline constexpr std::string_view kPeopleState = "People";
inline constexpr std::string_view kOnState = "On";
inline constexpr std::string_view kDamagedState = "Damaged";
inline constexpr std::string_view kWinterState = "Winter";
inline constexpr std::string_view kCongratulationState = "Congratulation";

} // namespace gBuildingStates
} // namespace veldrane
