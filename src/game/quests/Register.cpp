/*
 * Hooks the quest and gift code into the game's shared registries: push destinations, requirement
 * checks, record classes, go-to destinations, controllers and screens. Register makes all the
 * calls, and the two functions before it are the callbacks it hands over. One answers whether a
 * required quest is completed, the other opens the page that a push note stands for.
 */
#include "game/quests/Register.h"

#include "framework/scene/navigation/DocumentStack.h"
#include "game/app/Globals.h"
#include "game/app/GotoManager.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/quests/HightLightController.h"
#include "game/quests/QuestsGotoDestination.h"
#include "game/quests/RepeatingSchedule.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/gifts/AscendFriendCampaign.h"
#include "game/quests/gifts/AscensionItemUse.h"
#include "game/quests/gifts/GiftRecords.h"
#include "game/quests/gifts/GlobalGiftController.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/quests/gifts/SecretGiftController.h"
#include "game/quests/gifts/UserLoginStreak.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "game/quests/screens/AscendFriendPage.h"
#include "game/quests/screens/DailyLoginPopup.h"
#include "game/quests/screens/QuestScreens.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::QuestsFeature {

namespace {

// The requirement's definition supplies the quest id. A quest for which no record is found counts
// as not completed.
Requirements::Verdict checkQuest(const Requirements::Query& query) {
    const Ref<EmpireQuest> quest = EmpireQuest::Get(Requirements::definitionOf(query)->id());
    return {quest && quest->status() == g_kCompleted};
}

struct QuestPage {
    std::string_view uid, doc_type, document;
};

/// The quest pages that push notes lead to, by the note's uid.
constexpr QuestPage kQuestPages[] = {
    {"pushnote_daily_quest_complete", g_kDailyQuest, "daily_quest.rml"},
    {"pushnote_alliance_quest_complete", g_kAllianceQuest, "daily_quest.rml"},
    {"pushnote_vip_quest_complete", g_kVipQuest, "daily_quest.rml"},
    {"pushnote_empire_quest_complete", g_kEmpireQuest, "empire_quest.rml"},
};

// The note's uid alone picks the row: "pushnote_vip_quest_complete" opens daily_quest.rml with the
// VIP type. Three rows share that document, so doc_type is what tells their pages apart. An
// unlisted uid opens nothing and returns false.
bool handleQuest(std::string_view uid, const Value&) {
    for (const QuestPage& page : kQuestPages) {
        if (page.uid == uid) {
            pushRootDocument(page.document, {{"doc_type", page.doc_type}});
            return true;
        }
    }
    return false;
}

} // namespace

void Register() {
    AscensionItemUse::Register();
    // All four names share one handler, which is not told the name it was registered under and
    // goes by the note's uid.
    for (const char* quest : {"alliance_quest", "empire_quest", "daily_quest", "vip_quest"})
        PushDestinations::Add(quest, handleQuest);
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
    // This record is registered under an explicit name and with required sync, unlike its
    // neighbours, which take no arguments here.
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
    LoginStreakIcon::Register();
    QuestScreens::Register();
    AscendFriendPage::Register();
}

} // namespace veldrane::QuestsFeature
