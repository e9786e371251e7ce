#include "game/social/chat/ContactsController.h"

#include "base/Runtime.h"
#include "framework/chat/ChatConnection.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/SenderDetails.h"

namespace veldrane {

namespace {

/// The chat id of an account's address: the number after its first letter ("p12@..." is 12).
std::string chatIdOf(std::string_view jid) {
    const std::string_view local = jid.substr(0, jid.find('@'));
    return local.size() > 1 ? std::string(local.substr(1)) : std::string();
}

} // namespace

ContactsController& g_contactsController() {
    return Runtime::get<ContactsController>();
}

std::optional<ContactsController::Contact> ContactsController::getContact(std::string_view chatId) const {
    if (chatId.empty() || !chat::ChatConnection::Existing())
        return std::nullopt;
    for (const auto& [jid, contact] : chat::ChatConnection::GetInstance().client().contacts()) {
        if (chatIdOf(jid) != chatId)
            continue;
        Contact found{.jid = jid};
        const std::string resource = ChatController::GetInstance().resourceOfJid(jid);
        for (const std::string_view part : SenderDetails::GetResourceParts())
            if (const std::optional<std::string> value = SenderDetails::ReadPart(resource, part))
                found.metadata.set(part, *value);
        return found;
    }
    return std::nullopt;
}

bool ContactsController::removeContact(std::string_view name) const {
    const std::string jid = ChatController::GetInstance().jidOfName(name);
    if (jid.empty() || !chat::ChatConnection::Existing())
        return false;
    chat::ChatClient& client = chat::ChatConnection::GetInstance().client();
    // Someone who asked and was not yet taken is turned down; a contact is taken off the list.
    if (!client.contact(jid))
        return client.answerSubscription(jid, false);
    return client.removeContact(jid);
}

} // namespace veldrane
