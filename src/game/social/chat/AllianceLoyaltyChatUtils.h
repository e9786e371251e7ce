#pragma once

#include "base/Ref.h"

#include <string_view>

namespace veldrane {
class ViewModel;
namespace rml {
class Document;
class Element;
} // namespace rml
} // namespace veldrane

/// The daily alliance message that counts toward the members' loyalty reward.
namespace veldrane::AllianceLoyaltyChatUtils {

inline constexpr std::string_view kFeature = "AllianceLoyaltyChat";

/// Lays the loyalty chat's overlay over the alliance tab, and its placeholder over the chat input, until the tab's
/// page unloads.
void AttachToAllianceTab();
/// Keeps the room's messages clear of the overlay's strip while the overlay shows.
void KeepRoomClear(rml::Document* room);
/// Puts the placeholder into the chat input and binds its view, which follows the input; gives the view's model, or
/// none without an input.
Ref<ViewModel> CreatePlaceholder();
Ref<ViewModel> GetPlaceholderView();
void ClearPlaceholder();

/// Whether the player's next alliance message today would count.
bool CanIncreaseLoyaltyChatStash();
/// The seconds left in the current period of the daily count.
double GetTimeTillReset();

} // namespace veldrane::AllianceLoyaltyChatUtils
