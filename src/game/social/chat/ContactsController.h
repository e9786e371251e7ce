#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// The people on the player's chat contact list, each with the sender details that the chat server last stamped on
/// their messages.
class ContactsController {
public:
    struct Contact {
        std::string jid;
        /// The parts of their sender details, by part name; empty while none of their messages has been seen.
        Value metadata = Value::map();
    };

    /// The contact of that chat id, or none.
    std::optional<Contact> getContact(std::string_view chatId) const;
    /// Takes a contact off the list, or turns down their request; false when nobody of that name is known.
    bool removeContact(std::string_view name) const;
};

ContactsController& g_contactsController();

} // namespace veldrane
