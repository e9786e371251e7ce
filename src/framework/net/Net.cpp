#include "framework/net/Net.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/net/PubSubConstants.h"
#include "framework/net/RTE.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/net/ApiSession.h"
#include "platform/net/RealTimeChannel.h"

namespace veldrane::Net {
namespace {

struct State {
    std::map<std::string, MessageHandler> handlers;
    Ref<platform::RealTimeChannel> channel;
    std::int64_t acknowledged = 0;
};

State& state() {
    return Runtime::get<State>();
}

void sayHello() {
    const Value content{{"session", NetSession::GetCurrent().getApiSession().getSessionKey()}, {"ack", acknowledged()}};
    state().channel->send(json::encode(Value::list({{{"type", "hello"}, {"content", content}}})));
}

void receive(const std::string& text) {
    const auto messages = json::decode(text);
    if (!messages || !messages->isList()) {
        log::warning("Skipped an unusable real-time frame of %d bytes", text.size());
        return;
    }
    for (const Value& message : messages->items())
        deliver(message);
}

void handle(const std::string& type, const Value& content, std::int64_t seq) {
    const Value data = content["data"_k];
    if (type == "sync")
        SyncedRegistry::GetInstance().apply(data, seq);
    else if (type == "event")
        RTE::dispatch(content["name"_k].text(), data);
    else if (type == "error" && content["reason"_k] == "session")
        NetSession::GetCurrent().expire(content["error"_k] == NetSession::kReplaced);
    else if (const auto found = state().handlers.find(type); found != state().handlers.end())
        MessageHandler{found->second}({type, data}); // A copy, since the handler may replace itself.
    else
        log::debug("No handler for the message '%s'", type);
}

} // namespace

void setMessageHandler(const std::string& name, MessageHandler handler) {
    if (handler)
        state().handlers[name] = std::move(handler);
    else
        state().handlers.erase(name);
}

bool hasMessageHandler(const std::string& name) {
    return state().handlers.contains(name);
}

void ping(const std::string& kind) {
    NetController::GetInstance().netRequest(
        {.controller = "ping", .action = kind, ._noqueue = true, ._quietreq = true, ._sessreq = false});
}

void connect(const std::string& url) {
    const auto channel = make<platform::RealTimeChannel>(platform::SocketRequest{url});
    channel->connected.connect(sayHello).keep();
    channel->connected
        .connect([] { ZRNotificationCenter::GetInstance().post(PubSubConstants::gNote_RteManagerResumed); })
        .keep();
    channel->messageReceived.connect(receive).keep();
    // The channel drops when the server goes away: asking it at once tells the player then, and not only when a later
    // act of theirs fails.
    channel->disconnected
        .connect([] {
            NetController::GetInstance().netRequest(
                {.controller = "ping", .action = "time", ._noqueue = true, ._sessreq = false});
        })
        .keep();
    state().channel = channel;
}

void disconnect() {
    state().channel.reset();
}

bool isConnected() {
    return state().channel && state().channel->isConnected();
}

void deliver(const Value& message) {
    std::int64_t numbered = 0;
    if (const Value seq = message["seq"_k]) {
        // The server leaves no gap, and sends again all that is above the acknowledgement. So a number past the next
        // is a fault of the message; taking it would have every later message skipped as handled already.
        if (seq.optionalNumber() != static_cast<double>(acknowledged() + 1)) {
            if (seq.integer64() > acknowledged())
                log::warning("Skipped a message numbered %s after %d", seq.toString(), acknowledged());
            return;
        }
        state().acknowledged = numbered = seq.integer64();
    }
    protect([&] { handle(message["type"_k].text(), message["content"_k], numbered); });
}

std::int64_t acknowledged() {
    return state().acknowledged;
}

} // namespace veldrane::Net
