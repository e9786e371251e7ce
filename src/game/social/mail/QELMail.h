#pragma once

#include "base/Ref.h"
#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace veldrane {

class QDMail;
class QDMailbox;
namespace platform {
class ZRTimer;
}
using platform::ZRTimer;

inline constexpr std::string_view kMailboxUpdatedNotification = "EMAIL_MAILBOX_UPDATED";

/// How a report row is styled; the values are the server's.
namespace MailConst::DisplayType {
inline constexpr int GLORIOUS_VICTORY = 1;
inline constexpr int VICTORY = 2;
inline constexpr int DEFEAT = 3;
inline constexpr int OTHER = 100;
} // namespace MailConst::DisplayType

/// The player's mail: the four mailboxes, kept in step with the server between visits of the mail screen.
class QELMail final : public Singleton<QELMail> {
public:
    static constexpr double kEmailFetchThrottle = 5;

    /// What the mail screen and the service share of each mailbox, by mailbox id.
    struct Metadata {
        /// A page of the mailbox came since the last reset.
        std::map<int, bool> loaded;
        /// The next visit of the mailbox fetches it from the top.
        std::map<int, bool> dirty;
    };

    QELMail();
    ~QELMail();

    /// Starts the mail afresh with the four mailboxes; with `flush_cache`, after deleting the local database.
    static void resetMail(bool flush_cache);
    /// Mail that came while the game slept is fetched when each mailbox is next shown.
    static void dirtyMailboxes();
    /// Writes a page of the server's messages into a mailbox; the number of messages stored.
    static int fillMailbox(QDMailbox* mailbox, const Value& data, bool canBumpThreads);
    /// None before the first reset.
    static QDMail* mail();

    Metadata metadata;

private:
    struct Requested {
        std::optional<double> sentAt;
        Ref<ZRTimer> timer;
    };

    void fetchNewMailForMailbox(int mailboxId);
    void updateNewMail(QDMailbox& mailbox);
    void startListeningForMail();
    void cancelTimers();
    void onEmail(const Value& payload);
    void onArchiveEmail(const Value& payload);
    void onBlockAdd(const Value& payload);

    std::unique_ptr<QDMail> _mail;
    std::map<int, Requested> requested;
    std::vector<Connection> _observers;
    bool _listening = false;
};

} // namespace veldrane
