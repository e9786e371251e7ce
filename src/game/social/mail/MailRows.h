#pragma once

#include "base/Ref.h"
#include "game/social/mail/MailMessage.h"
#include "game/social/mail/QDThread.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace veldrane {

class MailData;
class MailTableView;
namespace rml {
class Document;
class Element;
} // namespace rml

/// The rows of the mail list, from 1 at the top: the threads of the shown mailbox, or the messages of the open
/// thread, newest first; what each row shows, kept until the list changes, and the table view that shows them.
class MailRows {
public:
    /// What a row shows, kept until the list changes, so that scrolling reads no database.
    struct Row {
        std::optional<QDThread> thread;
        std::optional<MailMessage> message;
        int displayType = 0;
    };

    explicit MailRows(MailData& data);
    ~MailRows();

    /// Makes the table view in the mail screen's document; false when the document has no list.
    bool link(const Ref<rml::Document>& document);
    void unlink();
    /// Forgets what the rows showed and that the list was ever built.
    void reset();
    /// Forgets what the rows showed.
    void clear() { _shown.clear(); }
    /// Forgets what that row showed.
    void forget(int number) { _shown.erase(number); }

    const Row& row(int number);
    std::optional<QDThread> getThreadByIndex(int row);
    std::optional<MailMessage> getMessageByIndex(int row);
    /// The id that the row shows: a thread's in a mailbox, a message's in a thread.
    std::optional<std::int64_t> idAtRow(int row);
    int getThreadCount() const;
    int getMessageCount() const;
    void reloadTableView(bool backToTop);
    void refreshTableView();
    void switchRefreshTableView();
    /// The cell that shows the row, when it is on the screen.
    Ref<rml::Element> shownCell(int row) const;
    /// The row's click: reads the message inside a thread, follows the thread in a mailbox. The row travels as a
    /// number, never as script text.
    std::function<void()> getOnClickForIndex(int row) const;

private:
    MailData& _data;
    Ref<MailTableView> tableView;
    /// The list has been built since the screen opened.
    bool loaded = false;
    std::map<int, Row> _shown;
};

} // namespace veldrane
