#include "game/world/controllers/WorldSceneRTEController.h"

#include "framework/net/RTE.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/world/PublicWorldController.h"

namespace veldrane::WorldSceneRTEController {

namespace {

/// The connections live with the controller, which lives as long as the client.
struct Listeners {
    std::vector<Connection> connections;
};

/// The player's own army record as a march record: its key names the city and the army, and the owner is the player.
Value marchRecord(SyncedData* record) {
    const auto* army = dynamic_cast<Army*>(record);
    if (!army)
        return {};
    Value march = Value::map();
    for (const auto& [key, value] : army->values().fields())
        march.set(key, value);
    if (const Ref<Empire> empire = Empire::current()) {
        if (!march["user_id"].isPresent())
            march.set("user_id", static_cast<double>(empire->user_id()));
        if (!march["empire_id"].isPresent())
            march.set("empire_id", empire->empire_id());
    }
    march.set("city_id", army->city_id());
    march.set("army_id", army->id());
    return march;
}

} // namespace

void register_listeners(PublicWorldController& controller) {
    std::vector<Connection>& connections = Runtime::get<Listeners>().connections;
    connections.push_back(RTE::addObserver(std::string(kTileUpdated),
                                           controller.guard([&controller](const std::string&, const Value& payload) {
                                               // A pushed change is announced, so that the tile may show it.
                                               controller.processTilePayload(payload, true);
                                           })));
    connections.push_back(RTE::addObserver(std::string(kMarchUpdated),
                                           controller.guard([&controller](const std::string&, const Value& payload) {
                                               controller.rteCallbackMarch(payload);
                                           })));
    connections.push_back(
        RTE::addObserver(std::string(kAllianceMemberUpdated), [](const std::string&, const Value& note) {
            PublicWorldController::rteCallbackAllianceMemberUpdated(note);
        }));
    connections.push_back(RTE::addObserver(std::string(kAllianceJoin), [](const std::string&, const Value& note) {
        PublicWorldController::rteCallbackAllianceJoin(note);
    }));
    connections.push_back(Army::_addListener([&controller](const Army::Notice& notice) {
        controller.syncedDataCallbackMarch(notice.key, marchRecord(notice.record), marchRecord(notice.deleted));
    }));
}

} // namespace veldrane::WorldSceneRTEController
