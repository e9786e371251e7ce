#pragma once

#include "base/Value.h"

#include <functional>
#include <string>

/// The messages that the server pushes, whether they come with an answer or over the real-time channel. Each is
/// handled once, in the order in which the server made them.
namespace veldrane::Net {

struct Message {
    std::string name;
    Value data;
};

using MessageHandler = std::function<void(const Message&)>;

/// Sets the one handler of the messages of a name; an empty handler removes it. Deltas and events are not among them:
/// they go to the synced records and to `RTE`.
void setMessageHandler(const std::string& name, MessageHandler handler);
/// Whether the messages of that name have a handler.
bool hasMessageHandler(const std::string& name);

/// Sends a quiet ping of a kind, such as "time". Like every answer, its answer corrects the server time.
void ping(const std::string& kind);

/// Opens the real-time channel, which keeps itself connected.
void connect(const std::string& url);
void disconnect();
bool isConnected();

/// Hands one message in its wire form to whatever handles it.
void deliver(const Value& message);
/// The number of the last message handled, which tells the server what it need not send again.
std::int64_t acknowledged();

} // namespace veldrane::Net
