#pragma once

#include "base/Runtime.h"
#include "game/social/mail/MailMessage.h"
#include "game/social/mail/QDThread.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

class QDMailbox;

/// The mail screen's controller: the mailbox and thread it shows, what it shows of a message, and the fetches of
/// older mail below the list.
class MailData final : public Singleton<MailData> {
public:
    /// The name without surrounding blanks and without a leading province prefix ("#12 Name" gives "Name").
    static std::string trimFrom(std::string_view from);
    static std::string getFrom(const MailMessage& message, std::optional<int> system);
    static std::string getSubject(const MailMessage& message, std::optional<int> system);
    static std::string getBody(const MailMessage& message, std::optional<int> system);

    /// Whether the mail screen shows.
    bool isViewOpen() const;
    /// 1 for a report, 2 for a help message, none for a letter.
    std::optional<int> isMessageSystem(const MailMessage& message) const;

    /// The get-more button below the mailbox list.
    void getMore();
    /// Fetches the page of the shown mailbox older than `last_id`; with `reload` the list is rebuilt afterwards.
    void getMoreMessagesV2(std::int64_t last_id, bool reload);
    /// The get-more button below an open thread.
    void getMoreThread();
    /// Fetches the page of the open thread older than its oldest message; `recursive` leaves the screen alone.
    void getMoreMessagesThread(bool recursive);

    /// The mailbox shown, or none.
    QDMailbox* mailbox = nullptr;
    /// The thread opened, or none.
    std::optional<QDThread> thread;
    /// A fetch or a bulk action runs: the list refuses checks and other actions.
    bool working = false;

private:
    void showWaiting(std::string_view wrapId);
    void endWaiting();
    void clearSelectionIfFooter();
    void resetMoreButtonText(std::string_view textId);
    void reloadTableView(bool backToTop);
    void switchRefreshTableView();
};

} // namespace veldrane
