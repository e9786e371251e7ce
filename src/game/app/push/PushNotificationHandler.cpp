/*
 * Registers the device's push token with the server and leads the player to the place that a
 * note's definition names. A note is stored whole in `pushDataStorage`, while its routing record
 * is either answered at once, if the game has resumed or synced, or queued in
 * `pushDataInfoStorage`. The resume and sync events each take one queued record and answer it with
 * the stored note. Going to the background clears both flags, so a note routed after that waits
 * for the next event.
 */
#include "game/app/push/PushNotificationHandler.h"

#include "base/Log.h"
#include "framework/engine/LanguageMapping.h"
#include "framework/net/NetController.h"
#include "framework/net/PubSubConstants.h"
#include "game/app/PlayerContext.h"
#include "game/app/flow/ResumeController.h"
#include "game/app/push/PushNotification.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/Device.h"
#include "platform/device/ExternalServices.h"

namespace veldrane {
namespace {

namespace names = platform::notifications;

// Keeps an absent value apart from an empty text, since registerPushToken refuses only the former.
std::optional<std::string> textOf(const Value& value) {
    return value.isPresent() ? std::optional(value.text()) : std::nullopt;
}

// An unknown uid gives a default record. Its empty location makes gotoLocation turn the note down,
// but the note still leaves the storage.
PushNotificationHandler::RoutingRecord routingRecordOf(const std::string& uid) {
    const PushNotification* definition = PushNotification::GetByUID(uid);
    if (!definition)
        return {};
    return {definition->uid(), definition->goto_location(), definition->priority(), definition->active()};
}

} // namespace

void PushNotificationHandler::init() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _observers += center.addObserver(names::kApplicationPushNotification,
                                     [this](const Notification& note) { handlePushNotification(note); });
    _observers += center.addObserver(names::kApplicationForeground, [this] { applicationForeground(); });
    _observers += center.addObserver(names::kApplicationBackground, [this] { applicationBackground(); });
    _observers += center.addObserver(ResumeController::kSyncCompleteNotif, [this] { handleSyncComplete(); });
    _observers += center.addObserver(PubSubConstants::gNote_RteManagerResumed, [this] { rteManagerResumed(); });

    // A token that is already known is registered right away; otherwise observers wait for it to
    // arrive or for the registration to fail.
    const std::string& token = platform::PushService::GetInstance().getPushToken();
    if (token.empty())
        observeToken();
    else
        registerPushToken(token, getPushService());

    pushDataLocationToFunction = PushDestinations::GetInstance().all();
    // Runs after the common table is in place, so that a variant can add to it or replace entries.
    PushNotificationHandlerVariant::handleVariantLocations(pushDataLocationToFunction);
    // Neither event has come yet, so a note from the launch options is queued until one does.
    isBackgrounded = resumeCalled = syncedCalled = false;
}

void PushNotificationHandler::observeToken() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _observers += center.addObserver(names::kPushNotificationToken, [this](const Notification& note) {
        registerPushToken(textOf(note.userInfo["token"_k]), note.userInfo["push_service"_k].text());
    });
    _observers += center.addObserver(names::kPushNotificationRegisterFailed, [](const Notification& note) {
        log::warning("Failed to register for push token: %s", note.userInfo["error"_k]["message"_k].text());
    });
}

void PushNotificationHandler::registerPushToken(const std::optional<std::string>& token, const std::string& service) {
    if (!token) {
        log::warning("Push token is nil, early out to prevent crash!!!");
        return;
    }
    std::string bundle_id = getBundleId();
    std::string device_type = "ios";
    const platform::DeviceDescription& device = platform::Device::GetInstance().description();
    // A service name that was passed in is sent as the device type, along with the app's own
    // bundle id. Without one, Android gets a type chosen here and sends the GCM app id in the
    // place of the bundle id; other systems keep "ios".
    if (!service.empty()) {
        device_type = service;
    } else if (device.osName == "Android") {
        device_type = "gcm";
        if (device.manufacturer == "Amazon") {
            device_type = "adm";
            log::error("Amazon ADM client should have sent a push_service item in its registration data");
        }
        const std::string appId = getGcmAppId();
        bundle_id = appId.empty() ? "gcm_fake_bundle_id" : appId;
    }
    NetController::GetInstance().netRequest(
        {.controller = "push",
         .action = "set_token",
         .params = {{"device_token", *token},
                    {"lang_id", LanguageMapping::GetClientCode()},
                    {"bundle_id", bundle_id},
                    {"device_type", device_type}},
         .callback = [](const Value&) { log::info("Registered push token with server"); },
         ._onError = [](const NetError&) { log::warning("Failed to register push token with server"); },
         ._noqueue = true,
         // The player asked for nothing here, and is told nothing of a failure.
         ._silent = true});
}

// Sends the current token again for the login. While there is no token yet, it sends nothing.
void PushNotificationHandler::handleEmpireLogin() {
    if (const std::string& token = platform::PushService::GetInstance().getPushToken(); !token.empty())
        registerPushToken(token, getPushService());
}

// Launch options hold the note one level down, under REMOTE_NOTIFICATION_KEY. The flag is stored
// with the note so that noteOf can find it again later.
void PushNotificationHandler::handleLaunchOptions() {
    if (const Value& options = platform::ApplicationInfo::GetInstance().launchOptions; options.isTable())
        _handlePushData(options, true);
}

void PushNotificationHandler::handlePushNotification(const Notification& notification) {
    const Value data = notification.userInfo["data"_k];
    if (!data.isTable()) {
        log::error("PushNotification: Error: no dictionary named 'data' found in NotificationUserInfo");
        return;
    }
    // A note that comes while the game is in the background is the system's to show; it is not routed.
    if (!isBackgrounded)
        _handlePushData(data, false);
}

void PushNotificationHandler::applicationForeground() {
    isBackgrounded = false;
}

void PushNotificationHandler::applicationBackground() {
    isBackgrounded = true;
    // The events of the last resume no longer count once the game has left the foreground.
    resumeCalled = false;
    syncedCalled = false;
}

// Answers at most one record per event. The record is copied and removed before the response, so
// whatever the destination sets off finds the queue already advanced.
void PushNotificationHandler::handleSyncComplete() {
    syncedCalled = true;
    if (!pushDataInfoStorage.empty()) {
        const RoutingRecord record = pushDataInfoStorage.front();
        pushDataInfoStorage.pop_front();
        respondToPushData(record);
    }
}

// The counterpart of handleSyncComplete: whichever event comes first takes the waiting record, and
// the other still sets its flag.
void PushNotificationHandler::rteManagerResumed() {
    resumeCalled = true;
    if (!pushDataInfoStorage.empty()) {
        const RoutingRecord record = pushDataInfoStorage.front();
        pushDataInfoStorage.pop_front();
        respondToPushData(record);
    }
}

void PushNotificationHandler::_handlePushData(const Value& dictionary, bool is_from_launch) {
    const Value note = is_from_launch ? dictionary[REMOTE_NOTIFICATION_KEY] : dictionary;
    const Value qd = note["qd"_k];
    if (!note.isTable() || !qd.isTable())
        return;
    // Only a note with a delivery time is reported. This comes before the uid check, so a note
    // without a uid is reported as well, under the uid that getPushUID puts in its place.
    if (qd["delivered"_k].isPresent()) {
        NetController::GetInstance().netRequest(
            {.controller = "push",
             .action = "report_push_note",
             .params = {{"uid", getPushUID(note)}, {"delivered_ts", qd["delivered"_k].integer64()}},
             .callback = [](const Value&) { log::info("Reported push note to server"); },
             ._onError = [](const NetError&) { log::warning("Failed to report push note to server"); },
             ._silent = true});
    }
    // Without a uid there is no definition to look up, and so nowhere to lead the player.
    if (qd["uid"_k].isAbsent())
        return;
    const std::string uid = qd["uid"_k].text();
    if (const Value data = qd["data"_k]; data.isPresent()) {
        if (PushNotificationHandlerVariant::handleQDData)
            PushNotificationHandlerVariant::handleQDData(data);
    } else {
        log::info("PushNotification: data: nil");
    }
    // One note is held at a time. While it waits, a newer one is dropped, though its delivery has
    // been reported by now and its data given to the variant's hook.
    if (!pushDataStorage.empty()) {
        log::warning("PushNotification: handling multiple push notifications at the same time; ignoring %s push note!",
                     uid);
        return;
    }
    // Stored before it is routed, because onPushDataReceived may respond at once and the response
    // takes its note from this storage.
    pushDataStorage.push_back({dictionary, is_from_launch});
    onPushDataReceived(routingRecordOf(uid));
}

// Serves the report to the server: a note without a uid goes under the shared kMassNoteUid.
std::string PushNotificationHandler::getPushUID(const Value& dictionary) {
    const Value uid = dictionary["qd"_k]["uid"_k];
    return uid.isPresent() ? uid.text() : std::string(kMassNoteUid);
}

// Gives false when there is no uid, so the result serves both as a condition and as the uid
// itself.
Value PushNotificationHandler::hasUID(const Value& dictionary) {
    const Value uid = dictionary["qd"_k]["uid"_k];
    return uid.isPresent() ? uid : Value(false);
}

std::string PushNotificationHandler::getBundleId() {
    return platform::ApplicationInfo::GetInstance().bundleId;
}

std::string PushNotificationHandler::getGcmAppId() {
    return platform::PushService::GetInstance().gcmAppId;
}

std::string PushNotificationHandler::getPushService() {
    return platform::PushService::GetInstance().getPushService();
}

void PushNotificationHandler::onPushDataReceived(const RoutingRecord& record) {
    // Either event is enough to answer at once; the record is queued only while both are
    // outstanding.
    if (!resumeCalled && !syncedCalled) {
        pushDataInfoStorage.push_back(record);
        return;
    }
    respondToPushData(record);
    // An immediate answer uses up both flags, so the next note is queued until another resume or
    // sync.
    resumeCalled = false;
    syncedCalled = false;
}

void PushNotificationHandler::respondToPushData(const RoutingRecord& record) {
    if (pushDataStorage.empty()) {
        log::warning("PushNotification: There is no data in pushDataStorage to respond to!");
        return;
    }
    const StoredNote stored = pushDataStorage.front();
    // The note goes whatever the outcome, so that the next one can be handled.
    pushDataStorage.pop_front();
    // The location and uid come from the record made when the note arrived; only `qd` is read from
    // the stored note.
    gotoLocation(record.location, record.uid, noteOf(stored)["qd"_k]);
}

Value PushNotificationHandler::noteOf(const StoredNote& stored) {
    return stored.is_from_launch ? stored.dictionary[REMOTE_NOTIFICATION_KEY] : stored.dictionary;
}

// Tells whether the destination accepted the note. An empty location, an unknown one and a leading
// tutorial each give false, and the player stays where they are.
bool PushNotificationHandler::gotoLocation(std::string_view location, std::string_view uid, const Value& qd) {
    if (location.empty()) {
        log::info("PushNotification: defaulting to city view");
        return false;
    }
    const auto destination = pushDataLocationToFunction.find(location);
    if (destination == pushDataLocationToFunction.end()) {
        log::warning("PushNotification: undefined location = %s", location);
        return false;
    }
    // While the tutorial leads, the note is given up, not postponed: respondToPushData has already
    // removed it from the storage.
    if (PlayerContext::tutorialLeads())
        return false;
    // For "goto_dest" this is handleGoto, which gives false when the data cannot be decoded or its
    // uid has no destination.
    const bool went = destination->second(uid, qd);
    log::info("PushNotification: %s attempt to navigate to %s was %s", uid, location,
              went ? "successful" : "unsuccessful");
    return went;
}

namespace PushNotificationHandlerVariant {

// Leaves the common table as it stands: no location is added or replaced.
void handleVariantLocations(PushNotificationHandler::LocationTable& /*table*/) {}

} // namespace PushNotificationHandlerVariant

} // namespace veldrane
