/*
 * Fills the debug command table with handlers for city, alliance gift, radar, inspection and audio
 * or UI tools. Most either send a server request built from the command's arguments or open a
 * popup. Similar commands share a factory, giftCommand or inspect, which runs once at registration
 * and returns a handler that reads its arguments and state afresh on each call. Server answers
 * come back later through callbacks, so whatever those need is copied into them. Only
 * capture_feature spreads its work over two calls, with RequirementTracker holding the state in
 * between.
 */
#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/core/Promise.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/SoundsMapping.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/startup/session/ClientData.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceGroup.h"
#include "game/app/AccountManager.h"
#include "game/app/PlayerContext.h"
#include "game/app/flow/AppShutdownManager.h"
#include "game/city/City.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "game/devtools/commands/RequestCommands.h"
#include "game/military/troops/Unit.h"
#include "game/rules/bonuses/RequirementTracker.h"
#include "game/store/PromotionController.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "platform/rml/Context.h"

namespace veldrane::DebugCommandHelper {

namespace {

const std::string kStars(40, '*');

// Sets _noqueue on the request and passes no callback of its own. Handlers that call netRequest
// directly leave that flag as it is.
void send(NetRequest request) {
    request._noqueue = true;
    NetController::GetInstance().netRequest(std::move(request));
}

void showError(const std::string& title, const std::string& description) {
    Popup::LoadModal("error_popup.rml", {{"title", title}, {"description", description}});
}

// The parameter name decides which field of the popup is filled; callers here pass "text" or
// "long_text".
void showText(const std::string& parameter, const std::string& text) {
    PageView::LoadModal("debug_text_popup", {{parameter, text}});
}

void healTrap(const CommandNotification& command) {
    const Unit* unit = Unit::GetByUID(command.text().value_or(""));
    // A UID that matches a unit is turned into that unit's id; other text goes through unchanged,
    // so a plain id can be typed as well. If no unit has the UID "105", the arguments 105 and 20
    // send "105" with the count "20". The count stays text, and a missing one becomes "0".
    const std::string id = unit ? std::to_string(unit->id()) : command.text().value_or("");
    send({.controller = "city",
          .action = "heal_traps",
          .params = {{"heal_counts_json", json::encode(Value{{id, command.text(2).value_or("0")}})},
                     {"instant_heal_costs_json", json::encode(Value::map())},
                     {"heal_location", Unit::LocationId::WALL}}});
}

/// The alliance gift commands need a membership, and say so in the log without one.
DebugCommand::Handler giftCommand(std::string action, std::string key, bool ofGroup) {
    return [action = std::move(action), key = std::move(key), ofGroup](const CommandNotification& command) {
        // Membership is looked up on each call, not at registration, so joining or leaving an
        // alliance takes effect at once. Either kind of id travels as group_id: in alliance 7,
        // add_alliance_gift_points 50 sends group_id 7 and points 50.
        const std::optional<int> group = ofGroup                        ? AllianceGroup::currentGroupId()
                                         : PlayerContext::hasAlliance() ? std::optional(PlayerContext::allianceId())
                                                                        : std::nullopt;
        if (!group) {
            log::error("You must be in an %s to call %s", ofGroup ? "Alliance Group" : "Alliance", action);
            return;
        }
        net_request_async("giftdebug", action, {{"group_id", *group}, {key, command.integer()}});
    };
}

void switchLinkedAccount(const CommandNotification&) {
    NetController::GetInstance().netRequest(
        {.controller = "account",
         .action = "switch_linked_account",
         .params = {{"client", json::encode(ClientData::getClientData())}},
         .callback = [](const Value& token) {
             // Runs only when the server has answered with the token. The credential has to be
             // saved before the restart, which would otherwise come up without the new token. The
             // cached e-mail address is kept with it, or an empty one if nothing is cached.
             AccountManager& accounts = AccountManager::GetInstance();
             const std::optional<platform::Credential> cached = accounts.getCachedCredential();
             accounts.saveEmailCredential(cached ? cached->emailAddress : std::string(), token.text());
             AppShutdownManager::restart_app();
         }});
}

/// Sends the tile only when it lies in the player's province.
void radarSetTile(const CommandNotification& command) {
    constexpr int kMaxTileId = WorldUtils::CHUNK_TILES_WIDTH * WorldUtils::CHUNK_TILES_HEIGHT;
    // Missing coordinates count as 0, and a missing third argument below as battle type 1.
    const auto [chunk, tile] =
        WorldUtils::ConvertXYToTileIds(command.integer(1).value_or(0), command.integer(2).value_or(0));
    const WorldUtils::XY place = WorldUtils::getChunkCoords(chunk);
    const Ref<City> city = City::current();
    const Ref<Province> province = city ? Province::Get(city->province_id()) : nullptr;
    // Chunk coordinates run up to the province size less one: in a province 10 chunks wide, x = 9
    // passes and x = 10 is refused. Having no current city gives no province and ends here too. A
    // refused tile leaves no message.
    if (!province || place.x > province->chunk_width() - 1 || place.y > province->chunk_height() - 1 ||
        tile > kMaxTileId)
        return;
    NetController::GetInstance().netRequest(
        {.controller = "debug_radar_intel",
         .action = "debug_set_tile",
         .params = {{"chunk_id", chunk}, {"tile_id", tile}, {"battle_type", command.integer(3).value_or(1)}}});
}

/// The payload of a server inspection, in the log and in a popup.
DebugCommand::Handler inspect(std::string controller, std::string action, std::string name,
                              std::vector<RequestParam> params, std::string parameter) {
    // Captures by copy, as the handler is called long after inspect has returned and its
    // parameters are gone. The callback copies name and parameter for the same reason: the reply
    // arrives after the handler is done.
    return [=](const CommandNotification& command) {
        NetController::GetInstance().netRequest({.controller = controller,
                                                 .action = action,
                                                 .params = RequestParams(params, command),
                                                 .callback = [name, parameter](const Value& payload) {
                                                     // A text payload is shown as it came, since encoding
                                                     // it would add quotes and escapes; anything else
                                                     // becomes indented JSON.
                                                     const std::string text =
                                                         payload.isText()
                                                             ? payload.text()
                                                             : json::encode(payload, json::Style::Indented);
                                                     log::info("***** Result of %s...", name);
                                                     log::info("%s", text);
                                                     showText(parameter, text);
                                                 }});
    };
}

std::string banner(const std::string& title) {
    return kStars + "\n" + title + "\n" + kStars + "\n";
}

// Works in two steps: the first call starts the tracking and asks the user to open a page, the
// next one reports what was collected meanwhile and resets the tracker.
void captureFeature(const CommandNotification&) {
    if (!RequirementTracker::is_tracking()) {
        RequirementTracker::start_track();
        showText("text", "Tracking Features \n\n Please open page/menu and run debug command again.");
        return;
    }
    // A copy of its own, so the sections below can erase what they have printed without touching
    // the tracker.
    RequirementTracker::Tracked tracked = RequirementTracker::get_tracked();
    std::string text = "Captured Requirements(GameFeatures, Bonuses, Constants) \n\n";
    if (const auto features = tracked.find("GameFeature"); features != tracked.end()) {
        std::string enabled;
        std::string disabled;
        // A feature tracked with the value 0 is listed as disabled, one with any other value as
        // enabled.
        for (const auto& [name, on] : features->second)
            (on != 0 ? enabled : disabled) += name + "\n";
        text += banner("DISABLED GAME FEATURES") + disabled + banner("ENABLED GAME FEATURES") + enabled;
        // Taken out so that the general loop at the end does not print the features a second time;
        // the bonuses are erased for the same reason.
        tracked.erase(features);
    }
    if (const auto bonuses = tracked.find("Bonus"); bonuses != tracked.end()) {
        std::vector<std::pair<std::string, double>> sorted(bonuses->second.begin(), bonuses->second.end());
        // Lowest value first, with equal values left in the order they had: a = 5, b = 0, c = 5
        // comes out as b, a, c.
        stableSort(sorted, [](const auto& a, const auto& b) { return a.second < b.second; });
        text += kStars + "\nBONUSES\nBonus values may not be correct\nUse /get_bonus uid to get correct number\n" +
                kStars + "\n";
        for (const auto& [name, value] : sorted)
            text += name + " : " + numberToText(value) + "\n";
        tracked.erase(bonuses);
    }
    // What remains are the categories without a layout of their own, each under a banner with its
    // name.
    for (const auto& [category, entries] : tracked) {
        text += banner(category);
        for (const auto& [name, value] : entries)
            text += name + " : " + numberToText(value) + "\n";
    }
    log::info("***** Result of capture_feature...");
    log::info("%s", text);
    RequirementTracker::reset();
    showText("long_text", text);
}

/// The runtime here has no collector to ask what holds an object, so beyond counting the live ones there is nothing
/// to follow.
void getLinkSource(const CommandNotification&) {
    const std::vector<Ref<Object>> live = tracked_objects();
    log::info("%s tracked objects", live.size());
    // Both outcomes end in an error popup; the number of live objects appears only in the log.
    if (live.empty())
        return showError("No live objects", "There are currently no live objects of this type loaded");
    showError("Invalid engine version", "This debug command requires a special engine version");
}

void toggleEventTracker(const CommandNotification&) {
    // Needs a live UI context, because the pointer is followed without a check.
    rml::Context& context = *SceneManager::GetInstance().getUIContext().get();
    context.EnableEventTracker(!context.IsEventTrackerEnabled());
}

} // namespace

// Handlers are stored by assignment under the exact command name, so one already in the table
// under the same name is replaced.
void AddCityToolHandlers(HandlerTable& handlers) {
    handlers["heal_trap"] = healTrap;
    handlers["add_alliance_gift_points"] = giftCommand("add_alliance_gift_points", "points", false);
    handlers["set_alliance_gift_level"] = giftCommand("set_alliance_gift_level", "level", false);
    handlers["add_alliance_group_gift_points"] = giftCommand("add_alliance_group_gift_points", "points", true);
    handlers["set_alliance_group_gift_level"] = giftCommand("set_alliance_group_gift_level", "level", true);
    handlers["add_to_all_resources"] = [](const CommandNotification& command) {
        net_request_async("preset", "add_to_all_resources_debug", {{"amount", command.number()}});
    };
    handlers["clear_boost_timers"] = [](const CommandNotification&) {
        // City and empire timers belong to different server controllers, so clearing both takes
        // two requests, neither of which waits for the other.
        send({.controller = "city", .action = "debug_clear_city_buff_timers"});
        send({.controller = "empire", .action = "debug_clear_empire_buff_timers"});
    };
    handlers["switch_linked_account"] = switchLinkedAccount;
    handlers["radar_intel_open"] = [](const CommandNotification&) { Popup::Load("v_radar_intel_main.rml"); };
    handlers["radar_intel_refresh"] = [](const CommandNotification& command) {
        // Only the presence of an argument counts, not its value: "radar_intel_refresh 0" also
        // sends reset as 1.
        NetController::GetInstance().netRequest({.controller = "debug_radar_intel",
                                                 .action = "debug_refresh_all",
                                                 .params = {{"reset", command.text() ? 1 : 0}}});
    };
    handlers["radar_intel_set_tile"] = radarSetTile;
    // The city scene has no tile positions nor fog to show; the fog requests still go to the server.
    handlers["city_tile_pos_on"] = [](const CommandNotification&) {};
    handlers["city_tile_pos_off"] = [](const CommandNotification&) {};
    handlers["city_fog_on"] = [](const CommandNotification&) {
        send({.controller = "city", .action = "debug_fog_on"});
    };
    handlers["city_fog_off"] = [](const CommandNotification&) {
        send({.controller = "city", .action = "debug_fog_off"});
    };
    // Each pair names a request parameter and the position of the command argument that fills it.
    // The last argument picks the popup field.
    handlers["check_feature"] = inspect("city", "debug_check_feature", "check_feature", {{"feature_name", 1}}, "text");
    handlers["get_bonus"] = inspect("city", "debug_get_bonus", "get_bonus", {{"uid", 1}}, "text");
    handlers["find_feature"] = inspect("city", "debug_find_feature", "find_feature", {{"uid", 1}}, "long_text");
    // The empty list means that nothing typed after the command is sent along.
    handlers["capture_event"] = inspect("game_events", "debug_capture_event", "capture_event", {}, "long_text");
    handlers["capture_feature"] = captureFeature;
    handlers["get_link_source"] = getLinkSource;
    handlers["mvc_open"] = [](const CommandNotification& command) { PageView::LoadModal(command.text().value_or("")); };
    handlers["nt"] = [](const CommandNotification&) { Popup::LoadModal("v_narrative_play_debug.rml"); };
    handlers["chapter_quests"] = [](const CommandNotification&) { Popup::LoadModal("v_chapter_quest_debug.rml"); };
    handlers["showTrackableEvents"] = [](const CommandNotification&) { Popup::Load("v_debug_events_menu.rml"); };
    handlers["world_vfx"] = [](const CommandNotification&) { Popup::LoadModal("v_vfx_test.rml"); };
    handlers["show_audio_events_info_view"] = [](const CommandNotification&) { SoundsMapping::ShowEventsInfo(); };
    handlers["toggle_verbose_audio_logs"] = [](const CommandNotification&) {
        AudioEngine::GetInstance().ToggleVerboseLogging();
    };
    handlers["toggleEventTracker"] = toggleEventTracker;
    handlers["rml_binding_log"] = [](const CommandNotification&) { RMLBinding::ToggleAttributeLog(); };
    handlers["toggleShowContextualSalePageName"] = [](const CommandNotification&) {
        PromotionController::ToggleShowContextualSalePageName();
    };
}

} // namespace veldrane::DebugCommandHelper
