/*
 * Queues a player's messages until the client acknowledges them, and sends them over whichever
 * socket is connected. `post` numbers messages from 1 upwards, `push` sends those above
 * `_pushedSeq`, and `acknowledge` drops them from the front, which relies on the queue staying in
 * number order.
 */
#include "sandbox/game/Session.h"

#include "base/Json.h"
#include "platform/device/Digest.h"

namespace veldrane::sandbox {

Session::Session(Filter filter) : _key(platform::makeUuid()), _filter(std::move(filter)) {}

void Session::post(Value message) {
    message.set("seq", ++_lastSeq);
    _outbox.push_back(std::move(message));
}

void Session::acknowledge(std::int64_t seq) {
    while (!_outbox.empty() && _outbox.front()["seq"].integer64() <= seq)
        _outbox.pop_front();
}

void Session::connect(const std::shared_ptr<Peer>& peer) {
    // A session listens on one socket: the one it had before is let go.
    if (const auto before = _peer.lock(); before && before != peer)
        before->close();
    _peer = peer;
    // Zero lies below every number given out, so the new socket gets the whole outbox again: with
    // 4 to 6 unacknowledged, all three are sent.
    _pushedSeq = 0;
    push();
}

void Session::push() {
    const auto peer = _peer.lock();
    if (!peer)
        return;
    Value messages;
    for (const Value& message : _outbox)
        if (message["seq"].integer64() > _pushedSeq)
            messages.push(message);
    _pushedSeq = _lastSeq;
    if (!messages)
        return;
    std::string text = json::encode(messages);
    peer->send(_filter ? _filter(std::move(text)) : std::move(text));
}

void Session::end() {
    if (const auto peer = _peer.lock())
        TurnAway(*peer, true);
}

void Session::TurnAway(Peer& peer, bool replaced) {
    const Value message = Value::list({Value{
        {"type", "error"},
        {"content", {{"error", replaced ? std::string(kReplaced) : "Unknown session"}, {"reason", "session"}}}}});
    peer.send(json::encode(message));
    peer.close();
}

} // namespace veldrane::sandbox
