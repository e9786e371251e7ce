#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/net/NetController.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/expressions/BindingExpression.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/flow/AppShutdownManager.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "game/devtools/screens/DeveloperScreens.h"
#include "game/devtools/testing/TestMenu.h"
#include "game/hud/GameAppDelegate.h"
#include "game/store/PromotionController.h"
#include "game/world/WorldScene.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/device/Device.h"
#include "platform/device/TranslationEngine.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"

namespace veldrane::DebugCommandHelper {

namespace {

using platform::files::isFile;

void showError(const std::string& title, const std::string& description) {
    Popup::LoadModal("error_popup.rml", {{"title", title}, {"description", description}});
}

Value GetClientInfoForJIRA() {
    const platform::DeviceDescription& device = platform::Device::GetInstance().description();
    return {{"EN_VERSION", platform::ApplicationInfo::GetInstance().version},
            {"DEVICE", formatText("%s_%s v%s", platform::Device::GetInstance().getFamilyString(), device.model,
                                  device.osVersion)},
            {"OS_COUNTRY_LANG", formatText("%s_%s", device.country, device.language)}};
}

Value GetDetailedClientInfoForJIRA() {
    const platform::DeviceDescription& device = platform::Device::GetInstance().description();
    Value actions = Value::list();
    for (const Value& action : UserActions::GetInstance().actions())
        actions.push(action);
    return {{"EN_VERSION", platform::ApplicationInfo::GetInstance().version},
            {"OS_VERSION", device.osVersion},
            {"FAMILY_STR", platform::Device::GetInstance().getFamilyString()},
            {"HW_MODEL", device.model},
            {"OS_COUNTRY", device.country},
            {"OS_LANG", device.language},
            {"actions", actions}};
}

/// One ping at a time: the next goes out once the last has answered, well or not.
void ping(int counter, int last) {
    if (counter > last)
        return;
    const auto next = [counter, last] { ping(counter + 1, last); };
    NetController::GetInstance().netRequest({.controller = "ping",
                                             .action = "pinger",
                                             .params = {{"counter", counter}},
                                             .callback = [next](const Value&) { next(); },
                                             ._onError = [next](const NetError&) { next(); },
                                             ._noqueue = true,
                                             ._quietreq = true,
                                             ._sessreq = false});
}

std::string powMarker() {
    return platform::FileManager::GetInstance().getDocumentDirectory() + "/pow";
}

void sendIssueState(const std::string& action, const CommandNotification& command, const Value& info) {
    NetController::GetInstance().netRequest(
        {.controller = "jira",
         .action = action,
         .params = {{"ticket_id", strings::upper(command.text().value_or(""))}, {"client_info", json::encode(info)}},
         ._noqueue = true});
}

void stressNetReq(const CommandNotification& command) {
    ping(0, command.integer().value_or(0));
}

/// There is no script language: the text is an action list of the binding language, run against the global
/// functions, and it arrives only from the console on this device.
void do_eval(const CommandNotification& command) {
    const std::string text = command.text().value_or("");
    const Ref<BindingActions> actions = BindingActions::Parse(text);
    // Like an error of the actions themselves, this goes to the handling of script errors.
    if (!actions)
        throw ScriptError("eval: not an action list: " + text);
    actions->run(*make<Scope>(GlobalFunctions::GetInstance().all()));
}

void set_log_level(const CommandNotification& command) {
    const std::string typed = command.text().value_or("");
    const std::optional<double> number = command.number();
    const std::optional<log::Level> level = log::determineLevel(number ? Value(*number) : Value(typed));
    if (!level)
        return showError("Log Level Set Error", "Could not find log level for " + typed);
    log::setLevel(*level);
    showError("Log Level Set", "Set Log Level to " + std::string(log::levelName(*level)));
}

void set_log_pformat_depth(const CommandNotification& command) {
    const std::optional<int> depth = command.integer();
    log::setPrettyFormatDepth(depth);
    showError("Log Pretty Formatting Depth",
              formatText("Log Pretty Formatting Depth is '%s'", depth ? std::to_string(*depth) : "inf"));
}

void test_pow_on(const CommandNotification&) {
    if (isFile(powMarker()))
        return log::info("Test proof of work is already enabled");
    platform::files::write(powMarker(), "");
    log::info("Test proof of work is set to enabled, please restart to apply changes.");
}

void test_pow_off(const CommandNotification&) {
    if (!isFile(powMarker()))
        return log::info("Test proof of work is already disabled");
    platform::files::remove(powMarker());
    log::info("test proof of work is set to disabled, please restart to apply changes");
}

void localization(const CommandNotification&) {
    platform::TranslationEngine& engine = platform::TranslationEngine::GetInstance();
    engine.setLocalizationEnabled(!engine.isLocalizationEnabled());
}

void tileCacheMap(const CommandNotification&) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    if (!world || !world->isReady())
        return showError("Error", "Please initialize the WorldScene by visiting it first!");
    if (world->enable_debug_visualize_redis_tile_cache) {
        world->enable_debug_visualize_redis_tile_cache = false;
        return;
    }
    world->enable_debug_visualize_redis_tile_cache = true;
    NetController::GetInstance().netRequest({.controller = "map",
                                             .action = "debug_get_tile_cache_info",
                                             .callback =
                                                 [](const Value& info) {
                                                     if (const Ref<WorldScene> shown = WorldScene::GetInstance())
                                                         shown->requestChunksResponseScore(info);
                                                 },
                                             ._noqueue = true});
}

void recommendedQuest(Key function, const Value& argument = {}) {
    const Ref<UIDocument> bar = g_appDelegate().g_recommended_quest();
    if (argument.isPresent())
        callScript(bar, function, argument);
    else
        callScript(bar, function);
}

void logs(const CommandNotification&) {
    DeveloperScreens::ShowLogViewer();
}

} // namespace

void AddLocalToolHandlers(HandlerTable& handlers) {
    handlers["stressNetReq"] = stressNetReq;
    handlers["do_eval"] = do_eval;
    handlers["set_log_level"] = set_log_level;
    handlers["set_log_pformat_depth"] = set_log_pformat_depth;
    handlers["test_pow_on"] = test_pow_on;
    handlers["test_pow_off"] = test_pow_off;
    handlers["localization"] = localization;
    handlers["toggleToast"] = [](const CommandNotification&) { Toasts::toggleToast(); };
    handlers["settings"] = [](const CommandNotification&) { GameSettings::GetInstance().resetAndSave(); };
    handlers["debugCmdLogout"] = [](const CommandNotification&) { AppShutdownManager::log_out(true); };
    handlers["logs"] = logs;
    handlers["display_redis_tile_cache_map"] = tileCacheMap;
    handlers["set_quest"] = [](const CommandNotification& command) {
        recommendedQuest("setQuestTo"_k, command.text().value_or(""));
    };
    handlers["clear_quest"] = [](const CommandNotification&) { recommendedQuest("clearSetQuest"_k); };
    handlers["testtool"] = [](const CommandNotification&) { TestMenu::ShowMenu(true); };
    handlers["showDebugLoginSale"] = [](const CommandNotification& command) {
        PromotionController::showDebugLoginSale(command.text().value_or(""), "");
    };
    handlers["create_jira"] = [](const CommandNotification&) {
        PageView::LoadModal("jira_create_issue", {{"client_info", json::encode(GetDetailedClientInfoForJIRA())}});
    };
    handlers["jira_post_simple"] = [](const CommandNotification& command) {
        sendIssueState("comment_user_state", command, GetClientInfoForJIRA());
    };
    handlers["jira_post_detailed"] = [](const CommandNotification& command) {
        sendIssueState("attach_detailed_state", command, GetDetailedClientInfoForJIRA());
    };
}

} // namespace veldrane::DebugCommandHelper
