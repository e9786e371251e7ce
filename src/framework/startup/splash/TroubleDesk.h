#pragma once

#include "framework/ui/documents/Subtree.h"
#include "platform/app/ZRTimer.h"
#include "platform/net/ApiSession.h"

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
    void sendFailMessage(const platform::HttpParams& params, int retriesLeft);
    void showTicketSendMessage(const Markup& text);

    Subtree _splash;
    Weak<rml::Document> _helpDocument;
    std::string _subject;
    bool _ticketInProgress = false;
    Ref<platform::ApiSession> _session;
    ScopedTimer _troubleTimer;
    ScopedTimer _retryTimer;
    Connections _notifications;
};

} // namespace veldrane
