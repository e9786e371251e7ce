#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class QDMailbox;

/// A name to write to, as the contact list keeps it.
struct MailContact {
    std::string user_name;
};

/// The player's mailboxes by name, and the names that the player writes to.
class QDMail {
public:
    static constexpr int getPageSize() { return 20; }
    static constexpr int getIncrementalPageSize() { return 10; }
    static constexpr int getFetchNewThreadsSize() { return 5; }
    static constexpr std::int64_t globalMessageIDOffset() { return std::int64_t{1} << 46; }
    /// The player's user id, empire id and device language; none before the empire is known.
    static std::optional<std::string> getKey();
    /// Whether mail from that name can be answered; system senders cannot.
    static bool canReply(std::optional<std::string_view> userName);

    QDMail();
    ~QDMail();

    QDMailbox* getMailbox(std::string_view name) const;
    QDMailbox* getMailboxByID(int id) const;
    /// Replaces a mailbox of that name.
    QDMailbox& createMailbox(const std::string& name);

    bool saveContacts() const;
    void loadContacts();
    void addContact(MailContact contact);
    void removeContact(std::string_view userName);
    /// The contact names that begin with the fragment, whatever its case, sorted by their bytes.
    std::vector<std::string> suggestionsForFragment(std::optional<std::string_view> fragment) const;
    /// By lower-cased name.
    const std::map<std::string, MailContact>& getContacts() const { return contacts; }

    static std::optional<std::string> getContactsFilePath();

private:
    std::map<std::string, std::unique_ptr<QDMailbox>> mailboxes;
    std::map<std::string, MailContact> contacts;
};

} // namespace veldrane
