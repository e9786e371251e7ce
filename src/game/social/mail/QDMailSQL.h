#pragma once

#include "base/Runtime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

namespace platform {
class SqlDatabase;
}

/// The one connection to the mail database file of the player, shared by every mailbox store.
class QDMailSQL final : public Singleton<QDMailSQL> {
public:
    static constexpr int kMailSchemaVersion = 8;
    /// Names per mailbox in the contacts query.
    static constexpr int kContactsPerMailbox = 50;

    QDMailSQL();
    ~QDMailSQL();

    void openSQL();
    void closeSQL();
    /// Recent senders of the saved mailbox, then of the inbox, newest first; a name may come twice.
    std::vector<std::string> getContacts();
    /// Nothing when the player's key is unknown or does not make a safe file name.
    std::optional<std::string> getDBFilePath() const;
    /// Deletes the database file and leaves a new, empty database open.
    void flushCache();

    bool isOpened() const { return opened; }
    /// Only while `isOpened()`.
    platform::SqlDatabase& database() { return *sql; }

    /// Mailbox stores alive.
    int count = 0;

private:
    std::unique_ptr<platform::SqlDatabase> sql;
    bool opened = false;
};

} // namespace veldrane
