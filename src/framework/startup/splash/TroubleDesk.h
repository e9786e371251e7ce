#pragma once

#include "framework/ui/documents/Subtree.h"
#include "platform/app/ZRTimer.h"
#include "platform/net/ApiSession.h"

#include <list>
#include <memory>

namespace veldrane {

/// The way to customer service from a launch that has stalled or failed: the trouble message on the splash, the help
/// document and the ticket that it sends.
class TroubleDesk {
public:
    static constexpr double kRetryTimeSendFailMessage = 10;
    static constexpr int kRetryCountSendFailMessage = 3;

    void start(const Subtree& splash);
    /// A ticket that is on its way still goes out.
    void cleanup();

    /// Shows the trouble message after that long, unless this is called again first.
    void scheduleTroubleTimer(double seconds);
    void cleanupTroubleTimer() { _troubleTimer.cancel(); }
    void showTroubleMessage(bool show);
    bool isTicketInProgress() const { return _ticketInProgress; }

private:
    void onFailMessageInitiate();
    void onFailMessageTicket(const Value& values);
    void onFailMessageClose();
    /// Each ticket has a session and a retry timer of its own, so that a second ticket leaves the first on its way.
    struct Ticket {
        Ref<platform::ApiSession> session;
        platform::HttpParams params;
        ScopedTimer retryTimer;
    };

    void sendFailMessage(Ticket& ticket, int retriesLeft);
    void forget(const Ticket& ticket);
    void showTicketSendMessage(const Markup& text);

    Subtree _splash;
    Weak<rml::Document> _helpDocument;
    std::string _subject;
    bool _ticketInProgress = false;
    ScopedTimer _troubleTimer;
    std::list<std::unique_ptr<Ticket>> _tickets;
    Connections _notifications;
};

} // namespace veldrane
