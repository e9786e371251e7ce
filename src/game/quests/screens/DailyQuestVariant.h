#pragma once

#include "base/Markup.h"

namespace veldrane {

struct PackedQuest;

/// The cells of the timed-quest screen, one quest each.
namespace DailyQuestVariant {

Markup generateQuestCompletedRML(const PackedQuest& quest);
Markup generateQuestClaimButtonRML(const PackedQuest& quest);
Markup generateStartedQuestRML(const PackedQuest& quest);
/// The element of a started quest's cell that shows the time it has left.
std::string startedTimeId(int questId);
/// `clickAction` is an inline handler, as `scriptHandler` writes it.
Markup generateGivenQuestRML(const PackedQuest& quest, std::string_view buttonClasses, const Markup& buttonMarkup,
                             std::string_view clickAction, int index);

} // namespace DailyQuestVariant

} // namespace veldrane
