#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace veldrane {

/// Hands the three notifications around a city's teleport to the listeners that modules register under a key.
class TeleportationHelper final : public Singleton<TeleportationHelper> {
public:
    using Listener = std::function<void()>;

    /// Posted right after a teleport request is handed over, before any answer.
    static constexpr std::string_view CITY_TELEPORT_REQUESTED_NOTIFICATION = "CITY_TELEPORT_REQUESTED_NOTIFICATION";
    /// Posted when the server refused the teleport.
    static constexpr std::string_view CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION =
        "CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION";
    /// Posted once the city stands at its new place.
    static constexpr std::string_view CITY_POST_TELEPORT_NOTIFICATION = "CITY_POST_TELEPORT_NOTIFICATION";

    void init();

    /// Each replaces the listener of the same key. An empty function is refused with an error.
    void addTeleportRequestedListener(const std::string& key, Listener listener);
    void addTeleportRequestFailedListener(const std::string& key, Listener listener);
    void addTeleportEndListener(const std::string& key, Listener listener);
    void removeTeleportRequestedListener(const std::string& key) { _requested.erase(key); }
    void removeTeleportRequestFailedListener(const std::string& key) { _failed.erase(key); }
    void removeTeleportEndListener(const std::string& key) { _ended.erase(key); }

private:
    using Listeners = std::map<std::string, Listener, std::less<>>;

    static void add(Listeners& listeners, const std::string& key, Listener listener);
    static void callAll(const Listeners& listeners);

    Listeners _requested;
    Listeners _failed;
    Listeners _ended;
    std::vector<Connection> _connections;
};

/// Whether the items that invite a player into the realm, or join another realm, may be used.
namespace ProvinceTeleportHelper {

bool isInviteFeatureAvailable();
/// Also closed above the stronghold level of the sheets' join gate, unless that is 0.
bool isJoinFeatureAvailable();
bool isAnyFeatureAvailable();

} // namespace ProvinceTeleportHelper

} // namespace veldrane
