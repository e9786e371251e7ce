/*
 * Turns row numbers into threads and messages and keeps the table view in step with them. row()
 * reads a row from the open thread, or else from the mailbox, and keeps the result in _shown until
 * the list changes. switchRefreshTableView() decides between reloadTableView(), which rebuilds the
 * table, and refreshTableView(), which updates a built one and moves the checks to their new rows.
 * The safeToReload flag in MailData is lowered for a rebuild and raised again by the table view's
 * callback; while it is down, neither method touches the table.
 */
#include "game/social/mail/MailRows.h"

#include "base/Log.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailDataUtil.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/view/MailCellData.h"
#include "game/social/mail/view/MailTableView.h"
#include "platform/rml/Document.h"

#include <algorithm>

namespace veldrane {

MailRows::MailRows(MailData& data) : _data(data) {}

MailRows::~MailRows() = default;

bool MailRows::link(const Ref<rml::Document>& document) {
    if (!document->GetElementById("mail_list")) {
        log::error("MailTableView - failed to create tableview");
        return false;
    }
    // The callback raises the flag that reloadTableView() lowered, then refreshes the tab to pick
    // up what changed meanwhile. It finds MailData through its instance and so holds no pointer to
    // this object.
    tableView = make<MailTableView>(document, "mail_list", [] {
        MailData& self = MailData::GetInstance();
        self.safeToReload = true;
        self.refreshCurrentTab();
    });
    // The rows' widths are known before any row is filled.
    tableView->precalculateCellWidths();
    return true;
}

void MailRows::unlink() {
    if (tableView)
        tableView->cleanUp();
    tableView = nullptr;
    _shown.clear();
}

void MailRows::reset() {
    loaded = false;
    _shown.clear();
}

int MailRows::getThreadCount() const {
    return _data.mailbox ? _data.mailbox->threadCount() : 0;
}

int MailRows::getMessageCount() const {
    return _data.thread ? static_cast<int>(_data.thread->count()) : getThreadCount();
}

// The reference points into _shown and stays good while other rows are added, but not after
// clear(), forget() or a reload. A row without content is kept too, and stays empty until then.
const MailRows::Row& MailRows::row(int number) {
    if (const auto found = _shown.find(number); found != _shown.end())
        return found->second;
    Row shown;
    if (_data.thread) {
        // Rows run against the stored positions, which count from 1: in a thread of 5 messages,
        // row 1 is position 5 and row 5 is position 1. The mailbox branch below turns its threads
        // around in the same way.
        const int position = static_cast<int>(_data.thread->count()) - (number - 1);
        if (const MailMessage* found = _data.thread->getMessage(position))
            shown.message = *found;
    } else if (_data.mailbox) {
        shown.thread = _data.mailbox->getThread(getThreadCount() - (number - 1));
        if (shown.thread)
            shown.message = shown.thread->first;
    }
    if (shown.message)
        shown.displayType = MailCellData::get_mail_type(*shown.message);
    return _shown[number] = std::move(shown);
}

std::optional<QDThread> MailRows::getThreadByIndex(int number) {
    // With a thread open, the row number does not matter: the rows are that thread's messages, and
    // row() leaves their `thread` empty.
    if (_data.thread)
        return _data.thread;
    return row(number).thread;
}

std::optional<MailMessage> MailRows::getMessageByIndex(int number) {
    return row(number).message;
}

std::optional<std::int64_t> MailRows::idAtRow(int number) {
    if (_data.thread) {
        const std::optional<MailMessage> shown = getMessageByIndex(number);
        return shown ? std::optional(shown->message_id) : std::nullopt;
    }
    const std::optional<QDThread> shown = getThreadByIndex(number);
    return shown ? std::optional(shown->id) : std::nullopt;
}

void MailRows::reloadTableView(bool backToTop) {
    if (_data.currentSource && !MailDataUtil::IsMailBox(*_data.currentSource))
        return;
    if (!tableView || !tableView->isBuilt())
        return;
    if (!_data.safeToReload) {
        log::info("Cannot interrupt working tableview");
        return;
    }
    _shown.clear();
    const int count = getMessageCount();
    const bool more = _data.thread ? _data.thread->hasMore() : _data.getCurrentHasMore();
    // A list with no rows yet still counts as a list while there is more to fetch, so that the
    // button for more can be shown.
    if (count > 0 || more) {
        _data.setBodyState(MailDataUtil::CONTAINER_STATE::MAIL_LIST);
        _data.pager().showMoreButton(true);
        // Lowered before rebuildTable(), because the table view's callback raises it; the other
        // way round, a callback that ran during the rebuild would be overwritten and later reloads
        // would be refused.
        _data.safeToReload = false;
        tableView->rebuildTable(count + MailData::kSpacerCount);
    } else {
        _data.setBodyState(MailDataUtil::CONTAINER_STATE::NO_MESSAGES);
        _data.pager().showMoreButton(false);
        tableView->rebuildTable(0);
    }
    if (backToTop)
        tableView->scrollToTop();
    if (_data.selection().allChecked())
        _data.updateCounts();
    loaded = true;
    if (_data.mailbox)
        _data.mailbox->setDirty(false);
}

void MailRows::refreshTableView() {
    if (_data.currentSource && !MailDataUtil::IsMailBox(*_data.currentSource))
        return;
    _shown.clear();
    // Checks are stored with their row numbers, which shift when mail arrives or goes, so each id
    // is looked up again. With every row checked the numbers do not matter.
    if (!_data.selection().allChecked()) {
        _data.selection().renumber([this](std::int64_t id) -> std::optional<int> {
            if (_data.thread) {
                const auto& ids = _data.thread->getMessageIds();
                const auto at = std::ranges::find(ids, id);
                // The offset here starts at 0: of 5 messages, the one at offset 4 is row 5 - 4 =
                // 1. The mailbox index below starts at 1, hence its extra - 1.
                if (at != ids.end())
                    return static_cast<int>(_data.thread->count()) - static_cast<int>(at - ids.begin());
            } else if (_data.mailbox) {
                if (const std::optional<int> index = _data.mailbox->getThreadIndexById(id))
                    return getThreadCount() - (*index - 1);
            }
            return std::nullopt;
        });
    }
    if (!loaded)
        return reloadTableView(false);
    const int count = getMessageCount();
    const bool more = _data.thread ? _data.thread->hasMore() : _data.getCurrentHasMore();
    if (count > 0 || more) {
        if (!_data.safeToReload || !tableView)
            return;
        _data.setBodyState(MailDataUtil::CONTAINER_STATE::MAIL_LIST);
        tableView->reloadData(count + MailData::kSpacerCount);
        _data.pager().showMoreButton(true);
    } else {
        reloadTableView(false);
    }
    if (_data.selection().allChecked())
        _data.updateCounts();
}

void MailRows::switchRefreshTableView() {
    // Without the screen there is no list; the next visit reads the _data.mailbox afresh.
    if (!_data.mailbox || !_data.isLinked())
        return;
    const auto& dirtyFlags = QELMail::GetInstance().metadata.dirty;
    // Mail marked dirty in the metadata is loaded again from its source, except during a search,
    // and the rest of this method is then left out.
    if (const auto found = dirtyFlags.find(_data.mailbox->id);
        found != dirtyFlags.end() && found->second && !_data.searching)
        return _data.refreshCurrentSource();
    if (_data.thread) {
        // The open thread is a copy, so it is read again to pick up new messages. If the mailbox
        // no longer has it, it becomes empty and the list falls back to the mailbox.
        _data.thread = _data.mailbox->getThreadById(_data.thread->id);
        _data.refreshNavHeader();
    }
    if (!_data.mailbox->skipRefresh) {
        if (_data.mailbox->dirty) {
            // A dirty mailbox gets a full reload from the top, so the checks and the footer that
            // acts on them are dropped first.
            if (_data.footerOn) {
                _data.selection().clear();
                _data.toggleFooter(false, false, false);
                _data.updateCounts();
            }
            reloadTableView(true);
        } else {
            refreshTableView();
        }
    }
    // The request to skip holds for one pass.
    _data.mailbox->skipRefresh = false;
}

Ref<rml::Element> MailRows::shownCell(int number) const {
    // Cells count from 0 and rows from 1.
    return tableView ? tableView->getCellAtIndex(number - 1) : nullptr;
}

std::function<void()> MailRows::getOnClickForIndex(int number) const {
    if (_data.thread)
        return [number] { MailData::GetInstance().readMessage(number); };
    return [number] { MailData::GetInstance().followThread(number); };
}

} // namespace veldrane
