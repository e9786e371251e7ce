#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "framework/core/controllers/BaseController.h"
#include "platform/app/ZRNotificationCenter.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace veldrane {

/// Registers the device's push token, reports each push note that arrives, and leads the player to the page of a note
/// that they opened once the game has caught up with the server.
class PushNotificationHandler final : public BaseController<PushNotificationHandler> {
public:
    /// Where the system keeps the note that launched the application.
    static constexpr std::string_view REMOTE_NOTIFICATION_KEY = "UIApplicationLaunchOptionsRemoteNotificationKey";
    /// The uid under which a note without one is reported.
    static constexpr std::string_view kMassNoteUid = "pushnote_mass";

    /// Takes (uid, the note's "qd") and says whether it went somewhere.
    using Destination = std::function<bool(std::string_view uid, const Value& qd)>;
    using LocationTable = std::map<std::string, Destination, std::less<>>;

    /// A copy of the fields of the note's definition that routing needs; empty without a definition.
    struct RoutingRecord {
        std::string uid;
        std::string location;
        double priority = 0;
        /// Above 0 for a note that is in use.
        double active = 0;
    };

    void registerPushToken(const std::optional<std::string>& token, const std::string& service);
    /// After the empire has logged in: registers the token again, if there is one.
    void handleEmpireLogin();
    /// Routes the note that launched the application, if one did.
    void handleLaunchOptions();

    void handlePushNotification(const Notification& notification);
    void applicationForeground();
    void applicationBackground();
    void handleSyncComplete();
    void rteManagerResumed();

    void _handlePushData(const Value& dictionary, bool is_from_launch);
    static std::string getPushUID(const Value& dictionary);
    /// The note's uid, or false.
    static Value hasUID(const Value& dictionary);
    static std::string getBundleId();
    static std::string getGcmAppId();
    static std::string getPushService();

    void onPushDataReceived(const RoutingRecord& record);
    void respondToPushData(const RoutingRecord& record);
    bool gotoLocation(std::string_view location, std::string_view uid, const Value& qd);

    bool isBackgrounded = false;
    bool resumeCalled = false;
    bool syncedCalled = false;

private:
    struct StoredNote {
        Value dictionary;
        bool is_from_launch = false;
    };

    void init() override;
    void observeToken();
    /// The note itself: under the launch key for a launch note.
    static Value noteOf(const StoredNote& stored);

    std::deque<StoredNote> pushDataStorage;
    std::deque<RoutingRecord> pushDataInfoStorage;
    LocationTable pushDataLocationToFunction;
    Connections _observers;
};

/// This deployment's additions to push routing.
namespace PushNotificationHandlerVariant {

/// May add or replace locations. This deployment changes none.
void handleVariantLocations(PushNotificationHandler::LocationTable& table);
/// Called with the "data" of every note that has a uid, where a deployment defines it. This one does not.
inline constexpr void (*handleQDData)(const Value& data) = nullptr;

} // namespace PushNotificationHandlerVariant

/// The places that opened push notes lead to, by the note's location. Each feature adds its own from its Register.cpp,
/// before the handler starts.
class PushDestinations final : public Singleton<PushDestinations> {
public:
    PushDestinations();

    static void Add(std::string_view location, PushNotificationHandler::Destination destination);
    const PushNotificationHandler::LocationTable& all() const { return _locations; }

    /// For the destinations: a note's page goes on the navigation scene, which comes to the front, even where the
    /// active scene keeps pages of its own.
    static void PushOnNavigationScene(std::string_view name, Value params);
    /// The note's "data" as a JSON object; absent, with the log line, when it is missing or is no object.
    static Value DecodedData(const Value& qd, std::string_view destination);

private:
    PushNotificationHandler::LocationTable _locations;
};

} // namespace veldrane
