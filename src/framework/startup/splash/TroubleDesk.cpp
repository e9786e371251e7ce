/*
 * Leads the user from a stalled launch to a support ticket. The splash and help documents post
 * notifications, which start subscribes to: one opens the help document, the other closes it and,
 * if it carries a message and an address, sends a ticket with details of the device and the
 * launch. sendFailMessage then repeats by timer until the ticket is accepted or its retries are
 * used up, and showTicketSendMessage reports the stages on the splash.
 */
#include "framework/startup/splash/TroubleDesk.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Runtime.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "framework/startup/StartupErrors.h"
#include "framework/startup/StartupNotifications.h"
#include "framework/startup/session/ClientData.h"
#include "framework/startup/splash/ContentLoader.h"
#include "framework/startup/splash/StartupDocuments.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane {

using namespace platform;
using StartupDocuments::kHidden;

namespace {

// The same key serves as the switch here and as the name of the document that
// onFailMessageInitiate loads.
bool hasHelp() {
    return ZRConfig::isOn("splash_screen_help"_k);
}

void describeDevice(HttpParams& params) {
    const Value client = ClientData::getClientData();
    params.emplace_back("app_version", client["version"_k].text());
    params.emplace_back("is_app_first_open", client["isAppFirstOpen"_k].toString());
    params.emplace_back("device_type", client["device"_k].text());
    for (const char* name : {"language", "platform", "model", "osbuild", "osversion", "manufacturer", "brand",
                             "product_name", "design_name", "carrier", "connection_type"})
        params.emplace_back(name, client[name].text());
    // An absent value is sent as an empty list, so that the parameter is JSON in either case.
    const Value details = client["connection_type_detailed"_k];
    params.emplace_back("connection_type_detailed", json::encode(details ? details : Value::list()));
}

void describeLaunch(HttpParams& params) {
    const RequestStatuses& statuses = SelfUpdateUtils::GetInstance().request_status;
    params.emplace_back("req_manifest_config", requestStatusName(statuses.manifest_config));
    params.emplace_back("req_manifest", requestStatusName(statuses.manifest));
    params.emplace_back("req_game_start", requestStatusName(statuses.game_start));
    const ContentLoader& loader = ContentLoader::GetInstance();
    params.emplace_back("progress_percent", numberToText(loader.getProgressPercent()));
    params.emplace_back("error_message", loader.getErrorMessage());
    params.emplace_back("error_code", loader.getErrorCode());
}

} // namespace

// Old observers are dropped first; a second start would otherwise leave each notification handled
// twice.
void TroubleDesk::start(const Subtree& splash) {
    _splash = splash;
    _notifications.clear();
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _notifications += center.addObserver(kFailMessageInitiateNotification, [this] { onFailMessageInitiate(); });
    _notifications += center.addObserver(kFailMessageTicketNotification,
                                         [this](const Notification& note) { onFailMessageTicket(note.userInfo); });
}

// The splash reference goes last, because hiding the trouble message still needs it. Tickets are
// left in the list, which keeps their sessions and retry timers alive.
void TroubleDesk::cleanup() {
    onFailMessageClose();
    showTroubleMessage(false);
    cleanupTroubleTimer();
    _notifications.clear();
    _splash = {};
}

void TroubleDesk::scheduleTroubleTimer(double seconds) {
    _troubleTimer = make<ZRTimer>(seconds, [this] { showTroubleMessage(true); });
}

// Showing is refused while the help document is open; hiding is not.
void TroubleDesk::showTroubleMessage(bool show) {
    if (!hasHelp() || (show && _helpDocument.lock()))
        return;
    _splash.setClass("contact_support", kHidden, !show);
    _splash.setClass("trouble_message", kHidden, !show);
}

void TroubleDesk::onFailMessageInitiate() {
    if (!hasHelp())
        return;
    onFailMessageClose();
    _helpDocument = StartupDocuments::Load(ZRConfig::text("splash_screen_help"_k));
    showTroubleMessage(false);
    // The subject quotes the loading text that is on the splash at this moment, or an empty pair
    // of quotes if the element is not there.
    const Ref<rml::Element> status = _splash.find("loading_message");
    _subject =
        formatText("%s \"%s\"", localize("selfupdate_splash_screen_stuck"), status ? status->GetInnerText() : "");
    _splash.setClass("send_ticket_status", kHidden);
    _ticketInProgress = false;
}

// The reference is emptied before Close, so showTroubleMessage no longer sees an open document
// when onFailMessageTicket calls it next.
void TroubleDesk::onFailMessageClose() {
    if (const Ref<rml::Document> help = std::exchange(_helpDocument, {}).lock())
        help->Close();
}

void TroubleDesk::onFailMessageTicket(const Value& values) {
    onFailMessageClose();
    showTroubleMessage(true);
    const std::string message = values["message"_k].text();
    const std::string email = values["override_email"_k].text();
    if (message.empty() || email.empty())
        return;

    HttpParams params{{"subject", _subject}, {"message", message}, {"email", email}};
    describeDevice(params);
    describeLaunch(params);
    // The session is given no retries of its own, as sendFailMessage counts them. The ticket lives
    // on the heap, so the pointer that the handlers hold stays valid until forget erases it.
    Ticket& ticket = *_tickets.emplace_back(std::make_unique<Ticket>(
        make<ApiSession>(ZRConfig::text("server"_k), RequestPolicy{.retryCount = 0}), std::move(params)));
    sendFailMessage(ticket, kRetryCountSendFailMessage);
    showTicketSendMessage(localizeMarkup("selfupdate_ticket_sending"));
}

// With 3 retries a ticket is sent up to four times, each repeat 10 seconds after the failure
// before it. Once forget has run the ticket is gone, so neither handler may touch it afterwards.
void TroubleDesk::sendFailMessage(Ticket& ticket, int retriesLeft) {
    Ticket* const sending = &ticket;
    const auto onFailure = [=, this](const StartupErrors::Failure&) {
        showTicketSendMessage(localizeMarkup(retriesLeft > 0 ? "selfupdate_ticket_retry" : "manifest_error"));
        if (retriesLeft > 0)
            sending->retryTimer =
                make<ZRTimer>(kRetryTimeSendFailMessage, [=, this] { sendFailMessage(*sending, retriesLeft - 1); });
        else
            forget(*sending);
    };
    const auto onAnswer = [=, this](const Value& answer) {
        const Value data = answer.at(0)["content"_k]["data"_k];
        // An answer that arrives but is not marked as accepted counts as a failure and uses up a
        // retry.
        if (data["result"_k] != true)
            return onFailure({});
        showTicketSendMessage(localizeMarkup("selfupdate_ticket_sent", {{"ticket", data["ticket_id"_k].text()}}));
        forget(*sending);
    };
    ticket.session->nakedRequest({.controller = "desk", .action = "submit_ticket_noauth", .params = ticket.params},
                                 StartupErrors::MakeJsonResponseHandler(onAnswer, onFailure));
}

void TroubleDesk::forget(const Ticket& ticket) {
    // The session whose answer is being handled is kept to the end of the frame.
    for (auto it = _tickets.begin(); it != _tickets.end(); ++it) {
        if (it->get() != &ticket)
            continue;
        Runtime::keepUntilFrameEnd((*it)->session);
        _tickets.erase(it);
        return;
    }
}

// The flag goes up with each status, the final ones included, and comes down only when the help
// document is opened again.
void TroubleDesk::showTicketSendMessage(const Markup& text) {
    _splash.setClass("contact_support", kHidden, false);
    _splash.setClass("trouble_message", kHidden);
    _splash.setClass("send_ticket_status", kHidden, false);
    _splash.setMarkup("send_ticket_status", text);
    _ticketInProgress = true;
}

} // namespace veldrane
