/*
 * Owns the mailboxes and the contact list. Mailboxes are kept by name and handed out as plain
 * pointers or references that stay owned here. Contacts are kept under their lower-cased names, so
 * two spellings that differ in case are one contact. Those read by loadContacts(), from the JSON
 * file and then from the mail database, pass through addContact(), which trims them and leaves out
 * names that canReply() refuses.
 */
#include "game/social/mail/QDMail.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/LanguageMapping.h"
#include "game/city/Empire.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMailSQL.h"
#include "game/social/mail/QDMailbox.h"
#include "platform/storage/FileManager.h"

#include <fmt/core.h>

namespace veldrane {

QDMail::QDMail() = default;
// Defined here, where QDMailbox is a complete type, as the unique_ptr in the mailbox map needs
// that to delete one.
QDMail::~QDMail() = default;

std::optional<std::string> QDMail::getKey() {
    const Ref<Empire> empire = Empire::current();
    if (!empire || empire->user_id() == 0 || empire->empire_id() == 0) {
        log::error("The mail needs the player's user and empire ids");
        return std::nullopt;
    }
    // User 12 in empire 34 with the language code "en" gives "12_34_en", so another empire or
    // device language gives another key.
    return fmt::format("{}_{}_{}", empire->user_id(), empire->empire_id(), LanguageMapping::GetOsLangCode());
}

bool QDMail::canReply(std::optional<std::string_view> userName) {
    // A missing or empty name is not a system sender. Other names are compared without regard to
    // case, with "system" and with the two names from the GAME sheet.
    if (!userName || userName->empty())
        return true;
    const std::string name = strings::lower(*userName);
    if (name == "system")
        return false;
    for (const Key key : {"title"_k, "system_user"_k})
        if (const std::optional<std::string> system = SheetConstants::Get("GAME"_k, key);
            system && strings::lower(*system) == name)
            return false;
    return true;
}

QDMailbox* QDMail::getMailbox(std::string_view name) const {
    const auto found = mailboxes.find(std::string(name));
    return found != mailboxes.end() ? found->second.get() : nullptr;
}

QDMailbox* QDMail::getMailboxByID(int id) const {
    for (const auto& [name, mailbox] : mailboxes)
        if (mailbox->id == id)
            return mailbox.get();
    return nullptr;
}

QDMailbox& QDMail::createMailbox(const std::string& name) {
    // Erased before the id is worked out, so that a replaced mailbox is not counted: with two
    // others left, the new one gets id 3. Pointers to the old mailbox are no longer valid after
    // this.
    mailboxes.erase(name);
    auto mailbox = std::make_unique<QDMailbox>(static_cast<int>(mailboxes.size()) + 1, name);
    QDMailbox& made = *mailbox;
    mailboxes[name] = std::move(mailbox);
    return made;
}

std::optional<std::string> QDMail::getContactsFilePath() {
    return platform::files::pathFor(platform::FileManager::GetInstance().getDocumentDirectory(), "QDMailContacts.json");
}

bool QDMail::saveContacts() const {
    const std::optional<std::string> path = getContactsFilePath();
    if (!path)
        return false;
    Value file = Value::map();
    // The file maps each lower-cased name to a record with the name as written, such as "anna" to
    // {"user_name": "Anna"}. loadContacts() uses only the record and makes the key afresh.
    for (const auto& [key, contact] : contacts)
        file.set(Key(key), Value{{"user_name", contact.user_name}});
    return static_cast<bool>(platform::FileManager::GetInstance().write(*path, json::encode(file)));
}

void QDMail::loadContacts() {
    if (const std::optional<std::string> path = getContactsFilePath()) {
        const std::optional<std::string> text = platform::FileManager::GetInstance().read(*path);
        // A file that is absent or cannot be decoded adds nothing, and the database names are
        // still read.
        if (const std::optional<Value> decoded = text ? json::decode(*text) : std::nullopt; decoded)
            for (const auto& [name, record] : decoded->fields())
                if (const Value userName = record["user_name"_k]; userName.isText())
                    addContact({.user_name = userName.text()});
    }
    // These come second, so for a name that is in both places the spelling from the file stays.
    for (std::string& name : QDMailSQL::GetInstance().getContacts())
        addContact({.user_name = std::move(name)});
}

void QDMail::addContact(MailContact contact) {
    if (contact.user_name.empty())
        return;
    contact.user_name = MailData::trimFrom(contact.user_name);
    if (!canReply(contact.user_name))
        return;
    // An existing contact keeps its spelling, as try_emplace() then changes nothing. The key can
    // be taken from the same object because std::move() alone moves nothing; that happens inside
    // the call, after the key has been made.
    contacts.try_emplace(strings::lower(contact.user_name), std::move(contact));
}

void QDMail::removeContact(std::string_view userName) {
    contacts.erase(strings::lower(userName));
}

std::vector<std::string> QDMail::suggestionsForFragment(std::optional<std::string_view> fragment) const {
    std::vector<std::string> names;
    // No fragment gives no names, while an empty one is a prefix of every key and gives them all.
    if (!fragment)
        return names;
    const std::string prefix = strings::lower(*fragment);
    for (const auto& [key, contact] : contacts)
        if (key.starts_with(prefix))
            names.push_back(contact.user_name);
    // The map is ordered by lower-cased key, which differs from the order of the names as written:
    // "Zed" sorts before "anna" here.
    stableSort(names);
    return names;
}

} // namespace veldrane
