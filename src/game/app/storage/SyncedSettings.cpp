/*
 * Writes and reads the player's settings by type id. SetByType sends the value as JSON text and
 * touches no local record; GetByType reads the synced record or falls back to defaultOf, and
 * MatchesGameSetting compares what GetByType gives with a local game option.
 */
#include "game/app/storage/SyncedSettings.h"

#include "base/Json.h"
#include "framework/net/NetController.h"
#include "framework/settings/GameSettings.h"

namespace veldrane {
namespace {

Value defaultOf(int typeId) {
    if (typeId != SyncedSettings::LOOTING)
        return {};
    return {{"cur_food", true}, {"cur_wood", true}, {"cur_stone", true}, {"cur_ore", true}, {"cur_coin", true}};
}

} // namespace

void SyncedSettings::SetByType(int typeId, const Value& settings) {
    NetController::GetInstance().netRequest({.controller = "settings",
                                             .action = "set",
                                             .params = {{"type_id", typeId}, {"settings", json::encode(settings)}},
                                             ._noqueue = true});
}

Value SyncedSettings::GetByType(int typeId) {
    const Ref<SyncedSettings> record = Get(typeId);
    // A record that has arrived without settings gets the default too.
    if (record && record->settings().isPresent())
        return record->settings();
    return defaultOf(typeId);
}

bool SyncedSettings::MatchesGameSetting(int typeId, Key gameOption) {
    // A looting map never equals an on-state.
    const Value value = GetByType(typeId);
    if (value.isPresent() && !value.isBool())
        return false;
    // An absent value gets this far and is judged by its truthiness, like a boolean.
    return value.truthy() == GameSettings::IsBinaryOptionOn(gameOption);
}

} // namespace veldrane
