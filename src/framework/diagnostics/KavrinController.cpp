/*
 * Carries JSON messages over a channel messenger that is driven by polling. The constructor builds
 * the messenger and connects its signal, establishConnection() initialises it and starts a
 * repeating timer, and each tick polls it. Received text is decoded and given to the one
 * registered handler.
 */
#include "framework/diagnostics/KavrinController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/ZRConfig.h"

namespace veldrane {

KavrinController::KavrinController(const std::string& subscribeChannel,
                                   const std::optional<std::string>& publishChannel, const KavrinOptions& options)
    : _pollInterval(options.poll_interval) {
    _dataMessenger = make<platform::ChannelMessenger>(platform::MessengerOptions{
        .endpoint = options.endpoint.value_or(ZRConfig::text("kavrin_controller_endpoint"_k)),
        .appKey = options.api_key.value_or(ZRConfig::text("kavrin_controller_appkey"_k)),
        .publishChannel = publishChannel.value_or(subscribeChannel),
        .subscribeChannel = subscribeChannel,
        .history = options.history,
        .roleName = options.rolename,
        .roleSecret = options.rolesecret});
    _messages = _dataMessenger->messageReceived.connect([this](const std::string& text) { messageReceived(text); });
}

void KavrinController::establishConnection() {
    // A failed attempt leaves the flag unset, so the call can be repeated; after a success it does
    // nothing and starts no second timer.
    if (_initialized || !_dataMessenger->initialize())
        return;
    _initialized = true;
    startPolling();
}

void KavrinController::startPolling() {
    _pollTimer = make<ZRTimer>(_pollInterval, true, guard([this] { pollTimerCallback(); }));
}

bool KavrinController::send(const Value& message, bool withAcknowledgement) {
    // Text goes out as it stands, since encoding it again would wrap it in quotes.
    return _dataMessenger->send(message.isText() ? message.text() : json::encode(message), withAcknowledgement);
}

// The handler is copied before the call, so it may disconnect or replace itself while it runs.
void KavrinController::messageReceived(const std::string& text) {
    const std::optional<Value> message = json::decode(text);
    if (!message)
        log::warning("Error decoding message: '%s'", text);
    else if (const MessageHandler handler = _messageHandler)
        handler(*message);
}

void KavrinController::disconnect() {
    _pollTimer.cancel();
    _messageHandler = nullptr;
    _dataMessenger->disconnect();
}

} // namespace veldrane
