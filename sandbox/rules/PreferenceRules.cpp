/*
 * Stores what a player's client reports about push messages and settings. Push preferences, the
 * device token and delivery reports live in the player's notes, while each settings type has a
 * record of its own. Preferences and setting types are checked before anything is written.
 */
#include "sandbox/rules/AllRules.h"

#include "base/Json.h"

namespace veldrane::sandbox {
namespace {

constexpr const char* kPushCategories[] = {"timers", "worldmap", "combat", "alliances", "alliancewar",
                                           "gifts",  "boosts",   "social", "misc"};
constexpr int kPushOnWithSound = 4;

Value pushPreferences(Call& call) {
    Value notify = call.player.notes()["push_prefs"];
    // Until preferences are stored, every category is answered with the default level; the default
    // is not saved, so a read changes nothing.
    if (!notify.isTable()) {
        notify = Value::map();
        for (const char* category : kPushCategories)
            notify.set(category, kPushOnWithSound);
    }
    return {{"notify", notify}};
}

Value setPushPreferences(Call& call) {
    const Value notify = call.json("push_prefs")["notify"];
    require(json::isObject(notify), "push_prefs_invalid");
    // All levels are checked before the write, so one that is not a number leaves the old
    // preferences whole. The new table then replaces the old one entirely, and categories left out
    // are not carried over.
    for (const auto& [category, level] : notify.fields())
        require(level.isNumber(), "push_prefs_invalid");
    call.player.notes().set("push_prefs", notify);
    return {};
}

Value setPushToken(Call& call) {
    // One token is held per player: registering another device replaces the one before.
    call.player.notes().set("push_token", {{"device_token", call.text("device_token")},
                                           {"device_type", call.text("device_type")},
                                           {"bundle_id", call.params["bundle_id"]},
                                           {"lang_id", call.params["lang_id"]}});
    return {};
}

/// The player's latest delivery reports; older ones give way, so that a client that reports without end cannot grow the
/// player's notes without end.
constexpr std::size_t kMostPushReportsKept = 50;

Value reportPushNote(Call& call) {
    const Value held = call.player.notes()["push_reports"];
    Value reports = Value::list();
    if (held.isTable()) {
        const std::size_t count = held.size();
        // Leaves room for the report added below: with 50 held, first is 1, so 49 are copied and
        // the new one makes 50. The condition also keeps the unsigned subtraction from wrapping
        // when fewer are held.
        const std::size_t first = count >= kMostPushReportsKept ? count - kMostPushReportsKept + 1 : 0;
        std::size_t index = 0;
        for (const Value& report : held.items())
            if (index++ >= first)
                reports.push(report);
    }
    reports.push({{"uid", call.text("uid")}, {"delivered_ts", call.integer("delivered_ts")}});
    call.player.notes().set("push_reports", reports);
    return {};
}

/// The settings that the server keeps, one record per type. `false` is a value here, so it is written in place.
Value setSetting(Call& call) {
    const int type = call.integer("type_id");
    // Accepts 1 and 3 to 13; type 2 is refused like a number out of range.
    require(type >= 1 && type <= 13 && type != 2, "settings_unknown_type");
    const Value value = call.json("settings");
    const std::string key = std::to_string(type);
    if (!call.player.record("SyncedSettings", key))
        call.player.set("SyncedSettings", key, {{"type_id", type}});
    // Fetched again once the record surely exists, so that the value is set on the stored record
    // itself.
    Value record = call.player.record("SyncedSettings", key);
    record.set("settings", value);
    return {};
}

} // namespace

void addPreferenceRules(Rules& rules) {
    rules.actions["push/get_user_prefs"] = pushPreferences;
    rules.actions["push/set_user_prefs"] = setPushPreferences;
    rules.actions["push/set_token"] = setPushToken;
    rules.actions["push/report_push_note"] = reportPushNote;
    rules.actions["settings/set"] = setSetting;
}

} // namespace veldrane::sandbox
