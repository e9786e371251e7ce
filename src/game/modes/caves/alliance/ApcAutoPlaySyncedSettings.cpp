/*
 * Sends a hero's autoplay choices to the server and reads them from the synced record whose key is
 * the hero's id as text; sending writes nothing to that record here.
 */
#include "game/modes/caves/alliance/ApcAutoPlaySyncedSettings.h"

#include "framework/net/NetController.h"

namespace veldrane {

void ApcAutoPlaySyncedSettings::SetByHero(int heroId, const Value& settings) {
    NetController::GetInstance().netRequest({.controller = "apcautoplaysettings",
                                             .action = "set",
                                             .params = {{"hero_id", std::to_string(heroId)}, {"settings", settings}},
                                             ._noqueue = true});
}

Value ApcAutoPlaySyncedSettings::GetByHero(int heroId) {
    const Ref<ApcAutoPlaySyncedSettings> record = Get(std::to_string(heroId));
    const Value settings = record ? record->settings() : Value();
    // Callers can index the result without testing it first.
    return settings.isTable() ? settings : Value::map();
}

} // namespace veldrane
