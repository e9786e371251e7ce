#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// The alliance's pages and popups.
namespace veldrane {
class DocumentController;
class EmpireGift;
class Subtree;
class Value;
struct TileLocation;
} // namespace veldrane

namespace veldrane::AllianceScreens {

inline constexpr std::string_view kAlliancePage = "alliance.rml";
inline constexpr std::string_view kNoAlliancePage = "alliance_noalliance.rml";
inline constexpr std::string_view kOneButtonPopup = "alliance_btnone_popup.rml";
inline constexpr std::string_view kJoinedPopup = "joined_alliance_popup.rml";
inline constexpr std::string_view kJoinAlliancePopup = "alliance_joinalliance_popup.rml";
inline constexpr std::string_view kTimerHelpPopup = "alliance_timerhelp_popup.rml";
inline constexpr std::string_view kLeavePopup = "alliance_leave_alliance.rml";
inline constexpr std::string_view kKickPopup = "alliance_kick_member.rml";
inline constexpr std::string_view kWarPage = "alliance_war.rml";
inline constexpr std::string_view kBattleMarksPage = "alliance_battle_marks.rml";
inline constexpr std::string_view kBattleMarkPopup = "battle_mark_popup.rml";
inline constexpr std::string_view kBattleMarkCommentPopup = "battle_mark_comment_popup.rml";
inline constexpr std::string_view kBattleMarkConsumablesPopup = "battle_mark_consumables_popup.rml";
inline constexpr std::string_view kGroupPage = "alliance_group.rml";
inline constexpr std::string_view kGroupSettingsPage = "alliance_group_settings.rml";
inline constexpr std::string_view kTerritoryBuildPopup = "territory_build_popup.rml";
inline constexpr std::string_view kPublicProfilePage = "alliance_public_profile.rml";
/// The same profile, opened as the page view of an alliance group's member.
inline constexpr std::string_view kProfileViewPage = "v_alliance_public_profile.rml";
inline constexpr std::string_view kStatisticsPage = "alliance_stats.rml";
inline constexpr std::string_view kEditPage = "alliance_edit_alliance.rml";
inline constexpr std::string_view kTransferPage = "alliance_transfer_leadership.rml";
inline constexpr std::string_view kDetailPopup = "alliance_detail_popup.rml";
inline constexpr std::string_view kGiftsPage = "alliance_gifts.rml";
/// The members to trade with, and the trade with one of them.
inline constexpr std::string_view kTradeMembersPage = "alliance_trade_members.rml";
inline constexpr std::string_view kTradePage = "alliance_trade.rml";

/// The alliance's page for a member, the page that finds one for everyone else.
std::string_view AlliancePageName();
/// Opens it as the root of the alliance tab.
void OpenAlliancePage();

/// What an opened gift held, from the server's answer to opening it, as a chest shows what it gave; a gift that did not
/// open shows nothing.
void ShowGiftReceived(const std::optional<Value>& answer);

/// What a gift row's button sends: the gift's group and its awarded id.
using GiftCall = void (*)(const Value& groupId, const Value& awardedGiftId);
/// Fills a gift's row with its tier and points, and with Open and Discard buttons that send the gift to the calls.
void FillGiftRow(const Subtree& row, const EmpireGift& gift, GiftCall open, GiftCall clear);
/// Lists the alliance's gifts still to open in the page's "gift_list", the newest first, each opened or discarded from
/// its row, with "gifts_empty" and "gifts_open_all" following the list. Returns how many are listed.
std::size_t FillAllianceGifts(const Subtree& page);
/// Asks the server for the alliance's gifts on the page's behalf; `received` runs once they are in, while it is open.
void AskForAllianceGifts(DocumentController& page, std::function<void()> received);

/// The alliance page's tab of rallies and defences.
void FillWarsTab(DocumentController& page);

/// Whether the member may place one of the alliance's territory buildings now.
bool CanPlaceTerritory();
/// Offers the kinds of territory building for a free tile.
void OpenTerritoryBuild(const TileLocation& tile, const std::string& coordinates);

void RegisterPopups();
void RegisterPages();
void RegisterGiftsPage();
void RegisterManagementPages();
void RegisterTradePages();
void RegisterWarPages();
void RegisterBattleMarkPages();
void RegisterGroupPages();
void RegisterGroupSettingsPage();
void RegisterTerritoryPages();

} // namespace veldrane::AllianceScreens
