/*
 * Folds the quest controller's amounts into two badge numbers: 2 daily, 1 alliance and 3 VIP
 * quests give a timed count of 6.
 */
#include "game/hud/NavigationBarVariant.h"

#include "game/quests/UlvQuestController.h"

namespace veldrane::NavigationBarVariant {

QuestBadgeCounts GetQuestBadgeCounts() {
    const QuestBadgeAmounts amounts = UlvQuestController::GetInstance().getQuestBadgeAmounts();
    return {amounts.completed, amounts.daily + amounts.alliance + amounts.vip};
}

} // namespace veldrane::NavigationBarVariant
