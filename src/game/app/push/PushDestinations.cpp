#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/Globals.h"
#include "game/app/GotoManager.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/boot/AppStartupManager.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/hud/UINavMenu.h"
#include "game/military/heroes/HeroPages.h"
#include "game/social/mail/QELMail.h"

namespace veldrane::PushDestinations {
namespace {

constexpr std::string_view PUSH_DAILY_QUEST_COMPLETE = "pushnote_daily_quest_complete";
constexpr std::string_view PUSH_ALLIANCE_QUEST_COMPLETE = "pushnote_alliance_quest_complete";
constexpr std::string_view PUSH_VIP_QUEST_COMPLETE = "pushnote_vip_quest_complete";
constexpr std::string_view PUSH_EMPIRE_QUEST_COMPLETE = "pushnote_empire_quest_complete";

struct QuestPage {
    std::string_view uid, doc_type, document;
};

constexpr QuestPage kQuestPages[] = {
    {PUSH_DAILY_QUEST_COMPLETE, g_kDailyQuest, "daily_quest.rml"},
    {PUSH_ALLIANCE_QUEST_COMPLETE, g_kAllianceQuest, "daily_quest.rml"},
    {PUSH_VIP_QUEST_COMPLETE, g_kVipQuest, "daily_quest.rml"},
    {PUSH_EMPIRE_QUEST_COMPLETE, g_kEmpireQuest, "empire_quest.rml"},
};

/// A note's page goes on the navigation scene, which comes to the front, even where the active scene keeps pages of its
/// own.
void pushOnNavigationScene(std::string_view name, Value params) {
    if (const Ref<UINavScene> navigation = UINavScene::GetInstance())
        navigation->pushDocument(name, std::move(params));
    Popup::PullAllToFront();
}

/// The note's "data" as a JSON object; absent, with the log line, when it is missing or is no object.
Value decodedData(const Value& qd, std::string_view destination) {
    const Value data = qd["data"_k];
    const Value decoded = data.isText() ? json::decode(data.text()).value_or(Value()) : Value();
    if (!decoded.isTable() || decoded.isList()) {
        log::warning("PushNotification: Missing data when attempting to navigate to %s", destination);
        return {};
    }
    return decoded;
}

bool handleMail(std::string_view, const Value& qd) {
    const Value data = decodedData(qd, "mail");
    if (!data)
        return false;
    const int mailbox_id = data["mailbox_id"_k].isNumber() ? data["mailbox_id"_k].integer() : 1;
    QELMail::resetMail(AppStartupManager::getLoginResponse()["switched_device"_k].truthy());
    const UIContext context = SceneManager::GetInstance().getUIContext();
    if (!context->IsDocumentInCache("mail_home.rml"))
        context->LoadDocumentToCache("mail_home.rml");
    closeAllNavDocuments();
    pushOnNavigationScene("mail_home.rml", {{"mailbox_id", mailbox_id}});
    return true;
}

bool handleCity(std::string_view, const Value&) {
    SceneManager::GetInstance().setActiveScene(City::GetSceneName());
    return true;
}

bool handleQuest(std::string_view uid, const Value&) {
    for (const QuestPage& page : kQuestPages) {
        if (page.uid == uid) {
            pushRootDocument(page.document, {{"doc_type", page.doc_type}});
            return true;
        }
    }
    return false;
}

bool handleVip(std::string_view, const Value&) {
    SyncedUserVip::LoadVipPage();
    return true;
}

bool handleHero(std::string_view, const Value& qd) {
    const Value data = decodedData(qd, "hero page");
    if (!data)
        return false;
    const Value heroId = data["hero_id"_k];
    HeroPages::loadHeroPage(heroId.isNumber() ? heroId.integer() : 1);
    return true;
}

bool handleAllianceHome(std::string_view, const Value&) {
    UINavMenu::GetInstance().loadAllianceUI();
    return true;
}

bool handleAllianceGifts(std::string_view, const Value&) {
    UINavMenu::GetInstance().loadAllianceUI();
    pushOnNavigationScene("alliance_gifts.rml",
                          {{"alliance", SharedAlliance::GetInstance().g_alliance}, {"interaction_context", "public"}});
    return true;
}

bool handleEmbassy(std::string_view, const Value&) {
    const Ref<City> city = City::current();
    const City::Buildings embassies = city ? city->getBuildingsWithUID("building_c_urban_embassy") : City::Buildings();
    if (embassies.empty())
        return false;
    const Ref<SyncedBuilding>& embassy = embassies.front();
    pushOnNavigationScene("build_embassy_upgrade.rml", {{"slot", embassy->slot()},
                                                        {"building", embassy},
                                                        {"level", embassy->getLevel()},
                                                        {"upgrade", true},
                                                        {"name", embassy->getUID()}});
    return true;
}

bool handleGraveyard(std::string_view, const Value&) {
    const Building* definition = Building::GetByUID("building_u_cemetery");
    const BuildingLevel level = Building::GetLevel("building_u_cemetery", 1);
    if (!definition || !level)
        return false;
    Value building = deepCopy(level.values());
    building.set("definition"_k, {{"image", definition->getImage(1)}, {"name", definition->getName()}});
    pushOnNavigationScene("build_graveyard_upgrade.rml", {{"slot", definition->field("slot"_k)},
                                                          {"building", building},
                                                          {"level", 1},
                                                          {"upgrade", true},
                                                          {"name", level.uid()}});
    return true;
}

bool handleGameEvent(std::string_view, const Value&) {
    return false;
}

/// The data names a city as "kind:a.b.city_id".
bool handleWatchTower(std::string_view, const Value& qd) {
    const std::vector<std::string> parts = strings::split(qd["data"_k].text(), ":");
    const std::vector<std::string> reference =
        parts.size() > 1 ? strings::split(parts[1], ".") : std::vector<std::string>();
    if (reference.size() < 3) {
        log::warning("PushNotification: Missing data when attempting to navigate to watchtower");
        return false;
    }
    const std::map<int, Ref<City>> cities = City::cities();
    const auto city = cities.find(Value(reference[2]).integer());
    if (city == cities.end())
        return false;
    const Ref<CityBuildingViewModel> info = city->second->getLowestLevelBuildingInfo(Building::kWatchtowerUid);
    if (!info)
        return false;
    // This one alone takes the shared push, which prefers the active scene's own pages.
    pushDocument("build_watchtower_upgrade.rml", info->toValue());
    return true;
}

bool handleBuff(std::string_view, const Value&) {
    pushOnNavigationScene("buff_popup.rml", Value::map());
    return true;
}

bool handleCasino(std::string_view, const Value&) {
    BuildingDocuments::TryShow("building_u_casino");
    return true;
}

bool handleSpeedupTreasury(std::string_view, const Value&) {
    BuildingDocuments::TryShow("building_u_speedup_treasury");
    return true;
}

bool handleGoto(std::string_view, const Value& qd) {
    const Value data = decodedData(qd, "goto");
    if (!data)
        return false;
    const std::vector<GotoManager::Entry> entries = GotoManager::GetInstance().getDestinations(data["uid"_k].text());
    if (entries.empty())
        return false;
    const GotoManager::Entry& entry = entries.front();
    const auto info = entry.destination->destinationInfo(entry.uid);
    entry.go([info] {
        if (info)
            Toasts::pushToastLocalize(info->title, info->desc);
    });
    return true;
}

} // namespace

void addAll(PushNotificationHandler::LocationTable& table) {
    table["mail"] = handleMail;
    table["city"] = handleCity;
    for (const char* quest : {"alliance_quest", "empire_quest", "daily_quest", "vip_quest"})
        table[quest] = handleQuest;
    table["vip"] = handleVip;
    table["hero"] = handleHero;
    table["alliance_gifts"] = handleAllianceGifts;
    table["alliance_home"] = handleAllianceHome;
    table["embassy"] = handleEmbassy;
    table["graveyard"] = handleGraveyard;
    table["gameevent"] = handleGameEvent;
    table["watchtower"] = handleWatchTower;
    table["buff"] = handleBuff;
    table["casino"] = handleCasino;
    table["speeduptreasury"] = handleSpeedupTreasury;
    table["goto_dest"] = handleGoto;
}

} // namespace veldrane::PushDestinations
