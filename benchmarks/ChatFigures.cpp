/*
 * Measures how the chat room copes with a long history: opening and closing it with 1,000 messages
 * against 100, and scrolling for one frame in lists of those lengths. ChatBench logs its client in
 * once and adds the chat interfaces, after which pages can be opened and closed repeatedly with
 * messages from history. scroll works on the room that open has shown, so a measurement opens
 * first and closes last.
 */
#include "Figure.h"
#include "base/Json.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/rows/UlvMsgTableView.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace veldrane::bench {
namespace {

/// A room's history: players of a few alliances, some with titles, bodies of one to several lines.
std::deque<chat::ChatMessage> history(int count) {
    std::deque<chat::ChatMessage> messages;
    const std::string bodies[] = {
        "Rally at the northern ruins at dusk.",
        "Our walls hold. Send scouts before you march, and keep the shields up tonight: a large army was seen near "
        "the river crossing, and nobody wants to wake up to a burning keep.",
        "gg", "Who needs stone? I have plenty to trade for iron.\nPing me in mail."};
    for (int i = 0; i < count; ++i) {
        // The name and game id follow i % 23, so messages 0 and 23 share a sender, while the tag,
        // title and picture follow the message number: message 0 is tagged OWL and message 23 is
        // not.
        const Value sender = {{"name", "Player " + std::to_string(i % 23)},
                              {"game_id", 100 + i % 23},
                              {"image_index", 1 + i % 4},
                              {"clan_tag", i % 3 == 0 ? "OWL" : "0"},
                              {"title_id", i % 7 == 0 ? "305:1" : "0"},
                              {"province_id", 1}};
        // Times rise by one per message, oldest first, and stay before kStartTime for any count up
        // to 10,000.
        messages.push_back({.id = "m" + std::to_string(i),
                            .nick = sender["name"_k].text(),
                            .senderJid = "p" + std::to_string(100 + i % 23) + "@chat",
                            .senderDetails = json::encode(sender),
                            .body = bodies[i % 4],
                            .time = TestClient::kStartTime - 10'000 + i});
    }
    return messages;
}

// The client has its initializer at the member, so it exists before the constructor's body uses
// it.
struct ChatBench {
    ChatBench() {
        client.server().logIn();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        UlvChatUtils::AddInitialRMLInterfaces();
        client.frames(2);
    }

    // The page is pushed first because show takes it. The two frames that follow are part of the
    // measured cost of opening.
    void open(const std::deque<chat::ChatMessage>& messages) {
        const Ref<rml::Document> page = pushRootDocument("chat_room.rml", {{"tab", "kingdom"}});
        room()->show(page, messages);
        client.frames(2);
    }

    void close() {
        closeNavStack();
        client.frames(2);
    }

    static Ref<ChatRMLInterface> room() { return g_rmlInterfaceManager().getInterface("kingdom"); }

    /// Up and down over the list, a row's height at a time.
    void scroll() {
        const Ref<rml::Element> list =
            room() && room()->document ? room()->document->GetElementById(UlvMsgTableView::kContainer) : nullptr;
        // Without a shown page there is no list, and the call then does nothing, not even a frame.
        if (!list)
            return;
        const double range = std::max(0.0, list->GetScrollHeight() - list->GetClientHeight());
        // A triangle wave of 200 steps: the offset climbs to 2,400 and comes back, so 2,424
        // travelled gives 2,376. In a list with a shorter range it wraps, 2,376 in a range of
        // 1,000 becoming 376. A list with no room to scroll stays at 0, as fmod by zero would give
        // NaN.
        travelled = (travelled + 24) % 4800;
        const double along = std::min<double>(travelled, 4800 - travelled);
        list->SetScrollTop(range > 0 ? std::fmod(along, range) : 0);
        client.frame();
    }

    TestClient client{{.game = true}};
    int travelled = 0;
};

const Figure opening("chat.open", 12, [] {
    ChatBench bench;
    const auto few = history(100);
    const auto many = history(1000);
    // Both histories exist before the timing starts. Closing is timed too, since each call has to
    // clear the stack for the next.
    return ratio(
        [&] {
            bench.open(many);
            bench.close();
        },
        [&] {
            bench.open(few);
            bench.close();
        });
});

const Figure scrolling("chat.scroll", 1.5, [] {
    ChatBench bench;
    return sizeRatio(
        [&](int lines) {
            bench.open(history(lines));
            // Twenty scrolls go untimed, so that work left over from the opening is not charged to
            // scrolling.
            for (int frames = 0; frames < 20; ++frames)
                bench.scroll();
            const double seconds = secondsPerCall([&] { bench.scroll(); });
            bench.close();
            return seconds;
        },
        1000, 100);
});

} // namespace
} // namespace veldrane::bench
