#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/diagnostics/crashes/CrashHandler.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/settings/AppSettings.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/AccountManager.h"
#include "game/app/flow/AppShutdownManager.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "game/devtools/commands/RequestCommands.h"
#include "game/devtools/screens/IdOverlays.h"
#include "game/devtools/testing/TestMenu.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/heroes/Hero.h"
#include "game/social/mail/QELMail.h"
#include "game/tutorial/TutorialUtils.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/world/WorldScene.h"
#include "platform/app/Application.h"
#include "platform/device/NativeCrashHandler.h"

#include <cmath>

namespace veldrane::DebugCommandHelper {

namespace {

void showError(const std::string& title, const std::string& description) {
    Popup::LoadModal("error_popup.rml", {{"title", title}, {"description", description}});
}

void crashTest(const CommandNotification& command) {
    log::info("### Crash types:");
    for (std::size_t kind = 0; kind < platform::kCrashKindNames.size(); ++kind)
        log::info("%s = %s", kind, platform::kCrashKindNames[kind]);
    const int kind = command.integer().value_or(0);
    if (kind < 0 || kind >= static_cast<int>(platform::kCrashKindNames.size()))
        return;
    CrashHandler::forceCrash("From chat console", static_cast<platform::CrashKind>(kind));
}

/// The engine's binding errors have no counterpart here: each kind raises the script error that its misuse gives.
void testLuaError(const CommandNotification& command) {
    const Value data = "test Data object";
    switch (command.integer().value_or(-1)) {
    case 0: throw ScriptError("testLuaError: a test of the script error handling");
    case 1: throw ScriptError("attempt to compare nil with number");
    case 2: throw ScriptError("attempt to perform arithmetic on a string value ('" + data.text() + "')");
    case 3: throw ScriptError("calling 'getLength' on bad self (Data expected, got no value)");
    case 4: throw ScriptError("bad argument #1 to 'addObserver' (function expected, got string)");
    case 5: throw ScriptError("bad argument #1 to 'getBytes' (number expected, got string)");
    case 6: {
        const double read = Value("5.0").number();
        throw ScriptError("### Not an error, but this better be 5.0:  " + numberToText(read));
    }
    case 7: throw ScriptError("bad argument #1 to 'Integer' (number expected, got string)");
    case 8: throw ScriptError("bad argument #1 to 'String' (string expected, got no value)");
    case 9: throw ScriptError("bad argument #1 to 'Integer' (number has no integer representation: 3.14)");
    case 10: throw ScriptError("bad argument #1 to 'Double' (finite number expected, got inf)");
    default: return;
    }
}

void testExit(const CommandNotification& command) {
    switch (command.integer().value_or(-1)) {
    case 0: return platform::Application::GetInstance().exit(0);
    case 1: platform::Application::exitWithoutShutdown(1);
    case 2: platform::Application::forceExit(2);
    default: return;
    }
}

/// Both overlays show the slot numbers of the city while either of their switches is on.
void toggleOverlay(IdOverlays::Kind kind) {
    IdOverlays::Toggle(kind);
    if (const Ref<CityScene> city = CityScene::GetInstance())
        city->toggleDebugSlots(IdOverlays::IsShown(kind));
}

void toggleDebugCity(const CommandNotification&) {
    const Ref<MapScene> city = CitySceneContext::current();
    if (!city)
        return;
    city->debugCityPolish = !city->debugCityPolish;
    if (city->debugCityPolish)
        city->cycleCityStates();
}

void forceUiTheme(const CommandNotification& command) {
    GameSettings::SetOption("custom_ui_theme"_k, strings::lower(strings::trim(command.text().value_or(""))));
    GameSettings::SaveToLocal();
}

void presetAnswer(const Value& answer) {
    if (const Value error = answer["error"_k])
        return showError("Invalid sheet name", error.text());
    log::info("Preset application completed!");
}

void setPreset(const std::string& presetName) {
    NetController::GetInstance().netRequest({.controller = "preset",
                                             .action = "set_preset_by_name",
                                             .params = {{"preset_name", presetName}},
                                             .callback = presetAnswer});
}

std::optional<int> activeHeroId() {
    const Ref<Hero> hero = Hero::current();
    return hero ? std::optional(hero->id()) : std::nullopt;
}

void heroRequest(const std::string& action, Value params) {
    NetController::GetInstance().netRequest(
        {.controller = "hero", .action = action, .params = std::move(params), ._noqueue = true});
}

void dailyQuests(const std::string& action) {
    const Ref<UserEventQuestCategory> category = UserEventQuestCategory::GetCurrentDisplayableDailyQuestCategory();
    if (!category)
        return;
    NetController::GetInstance().netRequest({.controller = "debug_event_quest",
                                             .action = action,
                                             .params = {{"category_id", category->id()}},
                                             ._noqueue = true});
}

void ascendFriendStart(const CommandNotification& command) {
    const std::string ids(strings::trim(command.text().value_or("")));
    if (ids.empty())
        return showError("Invalid", "Invalid Parameters");
    Value list = Value::list();
    for (const std::string& id : strings::split(ids, ","))
        list.push(id);
    NetController::GetInstance().netRequest(
        {.controller = "ascend_friend",
         .action = "debug_start_campaign_by_province_ids",
         .params = {{"province_ids", json::encode(list)}, {"campaign_data_uid", command.text(2).value_or("")}},
         .callback = [](const Value& answer) { log::info("%s", log::pformat(answer)); }});
}

/// Unbinds the empire, and restarts once the server has done so.
void newEmpire(const CommandNotification& command) {
    NetController::GetInstance().netRequest(
        {.controller = "empire", .action = "unbind_current_debug", .callback = AppShutdownManager::restart_app});
    if (command.text() == "auto_tutorial")
        TestMenu::ArmAutoTutorialTest();
    AccountManager::GetInstance().logout();
}

void newAccount(const CommandNotification& command) {
    for (const std::string_view key : AppSettings::KEYS)
        AppSettings::Set(key, 0);
    newEmpire(command);
}

void changeEmpire(const CommandNotification& command) {
    AccountManager::GetInstance().logout();
    NetController::GetInstance().netRequest({.controller = "empire",
                                             .action = "bind_empire_debug",
                                             .params = {{"empire_name", command.text().value_or("")}},
                                             .callback = AppShutdownManager::restart_app});
}

/// Gear requests name the active hero unless a hero id was typed.
DebugCommand::Handler gearCommand(std::string action) {
    return [action = std::move(action)](const CommandNotification& command) {
        NetController::GetInstance().netRequest(
            {.controller = "craft",
             .action = action,
             .params = {{"level", command.integer()},
                        {"hero_id", command.integer(2) ? command.integer(2) : activeHeroId()}},
             ._noqueue = true});
    };
}

/// Starts again as a new player in that tutorial sequence.
void startTutorialSequence(const CommandNotification& command) {
    const std::optional<int> sequence = command.integer();
    TutorialUtils::startNewUserWithSequence(sequence ? Value(*sequence) : Value());
}

/// Runs a scripted tutorial sequence in the city, outside any tutorial, with the words after its name as arguments.
void startTutorialScript(const CommandNotification& command) {
    std::optional<TutorialScript::Body> script = TutorialScriptLoader::GetScript(command.text().value_or(""));
    if (!script)
        return;
    ScriptValues arguments;
    for (const std::string& word : strings::split(command.text(2).value_or(""), " ", strings::EmptyParts::Skip))
        arguments.emplace_back(word);
    SceneManager::GetInstance().setActiveScene("City", true);
    TutorialScript::Run(TutorialScript::Kind::Slice, {.script = std::move(*script), .no_tutorial = true},
                        std::move(arguments));
}

void appRestart(const CommandNotification&) {
    platform::Application::GetInstance().restart(
        {.function = "AppRestart_PostTest",
         .parameters = json::encode(Value{{"login", "tester"}, {"pass", "secret"}})});
}

} // namespace

bool AppRestart_PostTest(const std::string& parameters) {
    log::info("### AppRestart_PostTest()");
    if (!parameters.empty())
        log::info("%s", parameters);
    return true;
}

void AddPlayerStateHandlers(HandlerTable& handlers) {
    handlers["crashNow"] = [](const CommandNotification&) { CrashHandler::forceCrash("crashed from chat console"); };
    handlers["crashTest"] = crashTest;
    handlers["crashDump"] = [](const CommandNotification&) {
        CrashHandler::writeDump();
        CrashHandler::sendCrashReports(ZRConfig::text("crash_reporter"_k), "send dump test");
    };
    handlers["testLuaError"] = testLuaError;
    handlers["testExit"] = testExit;
    handlers["appRestart"] = appRestart;
    handlers["param_test"] = [](const CommandNotification& command) {
        log::info("param1= %s param2= %i param3= %s param4= %s", command.text(1), command.integer(2).value_or(0),
                  command.text(3), command.text(4));
    };
    handlers["rml_examples_page"] = [](const CommandNotification&) { pushDocument("list_of_components.rml"); };
    handlers["startTutorialDev"] = [](const CommandNotification&) { pushDocument("FTE_developer_sequences.rml"); };
    handlers["startEmailReportDev"] = [](const CommandNotification&) { pushDocument("mail_developer_reports.rml"); };
    handlers["fb_likeus"] = [](const CommandNotification&) { Popup::LoadModal("likeus_popup.rml"); };
    handlers["toggleShowDivs"] = [](const CommandNotification&) { toggleOverlay(IdOverlays::Kind::ClickIds); };
    handlers["toggleShowAutomationDivs"] = [](const CommandNotification&) {
        toggleOverlay(IdOverlays::Kind::AutomationIds);
    };
    handlers["toggleDebugCity"] = toggleDebugCity;
    handlers["hide_everything"] = [](const CommandNotification&) {
        g_appDelegate().hide_everything = !g_appDelegate().hide_everything;
    };
    handlers["display_grid"] = [](const CommandNotification&) {
        if (const Ref<WorldScene> world = WorldScene::GetInstance())
            world->display_grid = !world->display_grid;
    };
    handlers["set_theme"] = [](const CommandNotification& command) {
        if (const Ref<CityScene> city = CityScene::GetInstance())
            city->setTheme(command.text().value_or(""));
    };
    handlers["force_ui_theme"] = forceUiTheme;
    handlers["flushMail"] = [](const CommandNotification&) { QELMail::resetMail(true); };
    handlers["set_preset"] = [](const CommandNotification& command) {
        setPreset("level " + command.text().value_or(""));
    };
    handlers["set_preset_by_name"] = [](const CommandNotification& command) { setPreset(command.text().value_or("")); };
    handlers["max_hero_level"] = [](const CommandNotification& command) {
        heroRequest("set_max_hero_level", {{"hero_id", command.integer() ? command.integer() : activeHeroId()}});
    };
    handlers["set_hero_level"] = [](const CommandNotification& command) {
        heroRequest("set_hero_level", {{"level", command.integer()},
                                       {"hero_id", command.integer(2) ? command.integer(2) : activeHeroId()}});
    };
    handlers["set_hero_energy"] = [](const CommandNotification& command) {
        if (!command.integer())
            return showError("Invalid Energy Amount", "Energy is not valid, please use positive non-zero number");
        heroRequest("debug_set_hero_energy",
                    {{"value", command.integer()}, {"hero_uid", command.text(2).value_or("")}});
    };
    handlers["complete_daily_quests"] = [](const CommandNotification&) { dailyQuests("complete_daily_quests"); };
    handlers["reset_daily_quests"] = [](const CommandNotification&) { dailyQuests("reset_daily_quests"); };
    handlers["add_vip_points"] = [](const CommandNotification& command) {
        NetController::GetInstance().netRequest(
            {.controller = "vip",
             .action = "debug_add_vip_points",
             .params = {{"points", command.number()},
                        {"point_type", command.text(2).value_or(std::string(VipLevel::kDefaultVipPointType))}},
             ._noqueue = true});
    };
    handlers["ascend_friend_start"] = ascendFriendStart;
    handlers["level_current_gear_set"] = gearCommand("level_current_gear_set");
    handlers["enchant_current_gears"] = gearCommand("enchant_current_gears");
    handlers["startTutorialSequence"] = startTutorialSequence;
    handlers["startTutorialScript"] = startTutorialScript;
    handlers["change_empire"] = changeEmpire;
    handlers["new_empire"] = newEmpire;
    handlers["new_account"] = newAccount;
}

} // namespace veldrane::DebugCommandHelper
