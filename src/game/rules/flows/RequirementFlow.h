#pragma once

#include "base/Value.h"

namespace veldrane {

class SyncedBuilding;

/// Leads the player, mark by mark, to what a requirement asks for. Starting a flow ends the one before.
namespace RequirementFlow {

using Callback = std::function<void()>;

/// Either may be empty. Neither runs when the flow is replaced or its page closes.
struct Callbacks {
    Callback success;
    Callback fail;
};

/// Level 1 leads to building it, any other to upgrading it. A tutorial tag picks one building of the kind.
void RequireBuilding(std::string_view uid, int level, std::string_view tutorialTag = {}, Callbacks callbacks = {},
                     bool showArrow = false);
void GotoBuilding(std::string_view uid, std::string_view tutorialTag = {}, Callbacks callbacks = {},
                  bool showArrow = false, Ref<SyncedBuilding> cityBuilding = nullptr);
/// To the building in a slot and then, unless `rmlId` is empty, to that element of its page.
void GotoBuildingSlotForAction(std::string_view uid, int slotId, std::string_view rmlId, Callbacks callbacks = {},
                               bool showArrow = false);
/// Taps a button of the alliance page, which the caller has opened.
void GotoAllianceOption(std::string_view buttonId, Callbacks callbacks = {});
/// Marks a button of the city view.
void RequireRmlButton(std::string_view buttonId, std::string_view direction = {});

/// The popup shows a button for each one that is set.
struct ButtonCallbacks {
    Callback on_goto;
    Callback on_get_more;
    Callback on_sales;
};
/// The title and message are localised texts.
void ShowRequirement(std::string_view title, std::string_view message, std::string_view icon, ButtonCallbacks buttons,
                     const Value& mesh = {});

void ShowErrorPopup(std::string_view messageKey);

} // namespace RequirementFlow

} // namespace veldrane
