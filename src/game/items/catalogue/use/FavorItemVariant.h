#pragma once

#include "framework/ui/widgets/text/DisplayText.h"

namespace veldrane {

class Use;

/// This deployment's switches and popups on the way of an item's use.
namespace FavorItemVariant {

inline constexpr std::string_view SelectEventTeamPage = "summer_games_selector.rml";
inline constexpr bool NO_PROMPT_PRE_BOOST_REPLACE = false;
inline constexpr bool NO_TOAST_ON_USED = false;

void LoadUseMultipleConfirmModal(const Use& use, double count, std::function<void(double)> confirm);
void ShowMultipleSuccessModal(std::string_view titleKey, const DisplayText& description, std::string_view image,
                              std::string_view uid);
void RequestUseMonsterRecruit(const Use& use);
void requestUseTeleport(const Use& use);

/// Shows what the response or, without one, the map of rewards holds.
void ShowPopupOnChestOpened(const Value& response, const Value& rewards, std::optional<int> itemId);
bool ShouldShowSelectChestOpenedPopup(const Value& response);

} // namespace FavorItemVariant
} // namespace veldrane
