/*
 * Builds the path of the player's mail database, opens and closes the connection to it, and reads
 * recent senders through it. `sql` and `opened` move together: only a successful open sets the
 * flag, and closing clears both. Without a player key there is no path, and opening does nothing.
 */
#include "game/social/mail/QDMailSQL.h"

#include "base/Log.h"
#include "game/social/mail/QDMail.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/SqlDatabase.h"

#include <fmt/core.h>

namespace veldrane {

QDMailSQL::QDMailSQL() = default;
QDMailSQL::~QDMailSQL() = default;

std::optional<std::string> QDMailSQL::getDBFilePath() const {
    const std::optional<std::string> key = QDMail::getKey();
    if (!key)
        return std::nullopt;
    // The schema version is part of the name, so a new version starts a new file: key `ab` at
    // version 8 gives `Mail_ab_8.sqlite3`.
    const std::string name = fmt::format("Mail_{}_{}.sqlite3", *key, kMailSchemaVersion);
    std::optional<std::string> path =
        platform::files::pathFor(platform::FileManager::GetInstance().getDocumentDirectory(), name);
    if (!path)
        log::error("The mail database cannot be named %s", name);
    return path;
}

void QDMailSQL::openSQL() {
    const std::optional<std::string> path = getDBFilePath();
    if (!path)
        return;
    sql = std::make_unique<platform::SqlDatabase>(*path);
    opened = sql->open();
}

void QDMailSQL::closeSQL() {
    // Tests the pointer and not `opened`, so a connection that failed to open is released too.
    if (!sql)
        return;
    sql->close();
    sql.reset();
    opened = false;
}

std::vector<std::string> QDMailSQL::getContacts() {
    if (!opened)
        openSQL();
    std::vector<std::string> names;
    if (!opened)
        return names;
    for (const char* table : {"saved_messages", "inbox_messages"}) {
        // The newest message of each sender places it.
        const auto rows = sql->query(fmt::format("SELECT `sender` FROM `{}` GROUP BY `sender` "
                                                 "ORDER BY MAX(`timestamp`) DESC, `sender` ASC LIMIT ?",
                                                 table),
                                     {kContactsPerMailbox});
        // A failed query skips its table; the other can still give up to 50 names.
        if (!rows)
            continue;
        for (const auto& row : *rows)
            if (!row.empty() && row[0].isText())
                names.push_back(row[0].text());
    }
    return names;
}

void QDMailSQL::flushCache() {
    // The connection goes before its file; references taken from `database()` earlier are dead
    // afterwards.
    closeSQL();
    if (const std::optional<std::string> path = getDBFilePath();
        path && platform::FileManager::GetInstance().fileExistsAtPath(*path))
        platform::FileManager::GetInstance().removeItemAtPath(*path);
    openSQL();
}

} // namespace veldrane
