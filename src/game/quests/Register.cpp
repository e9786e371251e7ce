#include "game/quests/Register.h"

#include "game/app/Globals.h"
#include "game/app/GotoManager.h"
#include "game/quests/HightLightController.h"
#include "game/quests/QuestsGotoDestination.h"
#include "game/quests/RepeatingSchedule.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/gifts/AscendFriendCampaign.h"
#include "game/quests/gifts/GiftRecords.h"
#include "game/quests/gifts/GlobalGiftController.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/quests/gifts/SecretGiftController.h"
#include "game/quests/gifts/UserLoginStreak.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "game/quests/screens/DailyLoginPopup.h"
#include "game/quests/screens/QuestScreens.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::QuestsFeature {

namespace {

Requirements::Verdict checkQuest(const Requirements::Query& query) {
    const Ref<EmpireQuest> quest = EmpireQuest::Get(Requirements::definitionOf(query)->id());
    return {quest && quest->status() == g_kCompleted};
}

} // namespace

void Register() {
    Requirements::RequirementCheckers::ForClass(Requirements::CheckType::City, "Quest", checkQuest);
    Quest::Subclass();
    TimedQuest::Subclass();
    QuestQuality::Subclass();
    RepeatingSchedule::Subclass();
    LoginStreak::Subclass();

    EmpireQuest::_subclass();
    DailyQuest::_subclass();
    AllianceQuest::_subclass();
    VipQuest::_subclass();
    QuestStreakTime::_subclass();
    DailyQuestTime::_subclass();
    UserLoginStreak::_subclass("UserLoginStreak", "UserLoginStreak", SyncMode::SyncRequired);
    EmpireGiftPackage::_subclass();
    EmpireNewPlayerGifts::_subclass();
    EmpireDailyLogin::_subclass();
    AscendFriendCampaign::_subclass();
    AscendFriendInvite::_subclass();

    GotoManager::Register<QuestsGotoDestination>();
    Controllers::Register<UlvQuestController, GlobalGiftController, SecretGiftController, LoginStreakPopupController,
                          HightLightController>();
    GiftPopups::Register();
    QuestScreens::Register();
}

} // namespace veldrane::QuestsFeature
