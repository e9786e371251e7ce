#include "game/social/mail/MailData.h"

#include "base/NotBuilt.h"
#include "base/Strings.h"
#include "framework/net/NetController.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"

namespace veldrane {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string MailData::trimFrom(std::string_view from) {
    std::string_view name = strings::trim(from);
    if (!name.starts_with('#'))
        return std::string(name);
    std::size_t end = 1;
    while (end < name.size() && isDigit(name[end]))
        ++end;
    const std::size_t digitsEnd = end;
    while (end < name.size() && isBlank(name[end]))
        ++end;
    // A number sign and digits that no blank follows are part of the name.
    if (end == digitsEnd || end == name.size())
        return std::string(name);
    return std::string(name.substr(end));
}

std::string MailData::getFrom(const MailMessage& /*message*/, std::optional<int> /*system*/) {
    NOT_BUILT("MailData::getFrom");
    return {};
}

std::string MailData::getSubject(const MailMessage& /*message*/, std::optional<int> /*system*/) {
    NOT_BUILT("MailData::getSubject");
    return {};
}

std::string MailData::getBody(const MailMessage& /*message*/, std::optional<int> /*system*/) {
    NOT_BUILT("MailData::getBody");
    return {};
}

bool MailData::isViewOpen() const {
    NOT_BUILT("MailData::isViewOpen");
    return false;
}

std::optional<int> MailData::isMessageSystem(const MailMessage& /*message*/) const {
    NOT_BUILT("MailData::isMessageSystem");
    return std::nullopt;
}

void MailData::getMore() {
    if (!mailbox)
        return;
    clearSelectionIfFooter();
    if (mailbox->exceedsCapacity()) {
        mailbox->markMailboxAsMore(false);
        return;
    }
    showWaiting("more_button_text_wrap");
    getMoreMessagesV2(mailbox->getLastMessageId().value_or(0), false);
}

void MailData::getMoreMessagesV2(std::int64_t last_id, bool reload) {
    if (!mailbox)
        return;
    const int mailboxId = mailbox->id;
    constexpr int limit = QDMail::getIncrementalPageSize();
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "get_message_set",
        .params =
            {{"mailbox_id", mailboxId}, {"last_message_id", last_id}, {"limit", limit}, {"bounding_message_id", 0}},
        .callback =
            [mailboxId, reload](const Value& data) {
                MailData& self = GetInstance();
                QDMailbox* target = QELMail::mail() ? QELMail::mail()->getMailboxByID(mailboxId) : nullptr;
                if (!target)
                    return self.endWaiting();
                target->setDirty(false);
                const Value list = data["message_list"_k];
                QELMail::fillMailbox(target, data, false);
                QELMail::GetInstance().metadata.loaded[mailboxId] = true;
                // A full page says that older mail may remain, also after a short page once cleared the flag.
                const bool full = static_cast<int>(list.size()) >= limit;
                if (target->hasMore() != full && !(full && target->exceedsCapacity()))
                    target->markMailboxAsMore(full);
                if (target->hasMore())
                    self.resetMoreButtonText("more_button_text");
                self.endWaiting();
                if (reload)
                    self.reloadTableView(false);
                else
                    self.switchRefreshTableView();
            },
        ._onError =
            [](const NetError&) {
                GetInstance().resetMoreButtonText("more_button_text");
                GetInstance().endWaiting();
            },
        ._noqueue = true,
    });
}

void MailData::getMoreThread() {
    if (!mailbox || !thread)
        return;
    clearSelectionIfFooter();
    if (mailbox->exceedsCapacity()) {
        mailbox->markAsMore(&*thread, false);
        return;
    }
    showWaiting("more_thread_button_text_wrap");
    getMoreMessagesThread(false);
}

void MailData::getMoreMessagesThread(bool recursive) {
    if (!mailbox || !thread || thread->messages.empty())
        return;
    const std::int64_t threadId = thread->messages.front().threadId();
    std::int64_t lastId = thread->messages.front().message_id;
    for (const MailMessage& message : thread->messages)
        lastId = std::min(lastId, message.message_id);
    const int mailboxId = mailbox->id;
    constexpr int limit = QDMail::getIncrementalPageSize();
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "get_thread_message_set",
        .params = {{"mailbox_id", mailboxId}, {"thread_id", threadId}, {"last_message_id", lastId}, {"limit", limit}},
        .callback =
            [mailboxId, threadId, recursive](const Value& data) {
                MailData& self = GetInstance();
                std::optional<QDThread>& thread = self.thread;
                QDMailbox* target = QELMail::mail() ? QELMail::mail()->getMailboxByID(mailboxId) : nullptr;
                const Value list = data["message_list"_k];
                const bool openHere = target && thread && thread->id == threadId;
                if (target && list.isTable()) {
                    target->setDirty(false);
                    if (openHere && static_cast<int>(list.size()) < limit)
                        target->markAsMore(&*thread, false);
                    QELMail::fillMailbox(target, data, false);
                } else if (openHere) {
                    target->markAsMore(&*thread, false);
                }
                if (recursive)
                    return;
                if (thread && thread->hasMore())
                    self.resetMoreButtonText("more_thread_button_text");
                self.endWaiting();
                self.switchRefreshTableView();
            },
        ._onError = [](const NetError&) { GetInstance().endWaiting(); },
        ._noqueue = true,
    });
}

void MailData::showWaiting(std::string_view /*wrapId*/) {
    working = true;
    NOT_BUILT("MailData::showWaiting");
}

void MailData::endWaiting() {
    working = false;
    NOT_BUILT("MailData::endWaiting");
}

void MailData::clearSelectionIfFooter() {
    NOT_BUILT("MailData::clearSelectionIfFooter");
}

void MailData::resetMoreButtonText(std::string_view /*textId*/) {
    NOT_BUILT("MailData::resetMoreButtonText");
}

void MailData::reloadTableView(bool /*backToTop*/) {
    NOT_BUILT("MailData::reloadTableView");
}

void MailData::switchRefreshTableView() {
    NOT_BUILT("MailData::switchRefreshTableView");
}

} // namespace veldrane
