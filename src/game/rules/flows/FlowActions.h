#pragma once

#include "game/rules/flows/ActionUtils.h"

namespace veldrane {

/// Steps that mark something and wait for the player to tap it. The tap also does what it always does.
namespace HighlightAction {

/// The arrow and the callback are for scenes with target control.
bool DoBuilding(StepRunner& runner, int slotId, bool showArrow, const ActionUtils::Callback& onScrollComplete);
bool DoRmlId(StepRunner& runner, std::string_view rmlId, const Ref<DocumentRef>& docRef, ActionUtils::Location location,
             std::string_view direction);
using ActionUtils::ScrollToRmlId;

/// The first two as steps, in their usual form.
ActionUtils::Step BuildingStep(int slotId, bool showArrow = false);
ActionUtils::Step ElementStep(std::string rmlId, ActionUtils::Location location = ActionUtils::Location::Other,
                              Ref<DocumentRef> docRef = nullptr, std::string direction = {});

} // namespace HighlightAction

/// Steps that do the tapping themselves.
namespace AutoClickAction {

bool DoBuilding(StepRunner& runner, int slotId);
bool DoRmlId(StepRunner& runner, std::string_view rmlId, const Ref<DocumentRef>& docRef,
             ActionUtils::Location location);
using ActionUtils::ScrollToRmlId;

ActionUtils::Step ElementStep(std::string rmlId, ActionUtils::Location location = ActionUtils::Location::Other);

} // namespace AutoClickAction

/// Opens the page of a building and then marks, or taps, a series of elements.
class ComboActionFlow {
public:
    explicit ComboActionFlow(bool autoClick) : _autoClick(autoClick) {}

    void openBuildingMenu(int slotId, const std::vector<std::string>& rmlIds, ActionUtils::Callback success = {},
                          ActionUtils::Callback fail = {}) const;

private:
    bool _autoClick;
};

} // namespace veldrane
