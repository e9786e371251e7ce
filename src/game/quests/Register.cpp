#include "game/quests/Register.h"

#include "game/app/GotoManager.h"
#include "game/quests/QuestsGotoDestination.h"
#include "game/quests/RepeatingSchedule.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"
#include "game/quests/model/TimedQuestRecords.h"

namespace veldrane::QuestsFeature {

void Register() {
    Quest::Subclass();
    TimedQuest::Subclass();
    QuestQuality::Subclass();
    RepeatingSchedule::Subclass();

    EmpireQuest::_subclass();
    DailyQuest::_subclass();
    AllianceQuest::_subclass();
    VipQuest::_subclass();
    QuestStreakTime::_subclass();
    DailyQuestTime::_subclass();

    GotoManager::Register<QuestsGotoDestination>();
    Controllers::Register<UlvQuestController>();
}

} // namespace veldrane::QuestsFeature
