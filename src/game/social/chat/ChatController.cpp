#include "game/social/chat/ChatController.h"

#include "base/NotBuilt.h"
#include "framework/net/NetController.h"

namespace veldrane {

bool ChatController::isChatConnected() const {
    NOT_BUILT("ChatController::isChatConnected");
    return false;
}

const ChatRoom* ChatController::getRoomByJid(std::string_view /*jid*/) const {
    NOT_BUILT("ChatController::getRoomByJid");
    return nullptr;
}

bool ChatController::hasEnteredCurrentRoom() const {
    NOT_BUILT("ChatController::hasEnteredCurrentRoom");
    return false;
}

void ChatController::sendMsg(std::string_view /*text*/, bool /*dont_send*/, bool /*block_non_kingdom_chat*/) {
    NOT_BUILT("ChatController::sendMsg");
}

void ChatController::addBlockedUser(const std::string& name, Callback on_done) {
    NetController::GetInstance().netRequest({
        .controller = "block",
        .action = "block_user",
        .params = {{"blocked_empire_name", name}, {"silence_type", "all"}},
        .callback =
            [on_done = std::move(on_done)](const Value& answer) {
                if (!answer["failure"_k] && on_done)
                    on_done();
            },
    });
}

void ChatScene::loadCurrentTab() {
    NOT_BUILT("ChatScene::loadCurrentTab");
}

void ChatScene::selectTabQuietly(int /*position*/) {
    NOT_BUILT("ChatScene::selectTabQuietly");
}

} // namespace veldrane
