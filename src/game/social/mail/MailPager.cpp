#include "game/social/mail/MailPager.h"

#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane {

namespace {

Markup moreButton(std::string_view id) {
    return markup("<div id='{}' class='{} green_btn_bg'><div id='{}_text_wrap'><h3 id='{}_text' "
                  "class='white_text'>email_getmore</h3></div></div>",
                  id, id, id, id);
}

} // namespace

MailPager::MailPager(MailData& data) : _data(data) {}

void MailPager::link(const Ref<rml::Document>& document) {
    _document = document;
    more_button = document->CreateFragmentFromRML(moreButton("more_button"), true);
    more_thread_button = document->CreateFragmentFromRML(moreButton("more_thread_button"), true);
    if (const Ref<rml::Element> wrap = more_button ? more_button->GetElementById("more_button_text_wrap") : nullptr)
        wrap->BindEvent("click", [](rml::Event&) { MailData::GetInstance().getMore(); });
    if (const Ref<rml::Element> wrap =
            more_thread_button ? more_thread_button->GetElementById("more_thread_button_text_wrap") : nullptr)
        wrap->BindEvent("click", [](rml::Event&) { MailData::GetInstance().getMoreThread(); });
}

void MailPager::unlink() {
    more_button = nullptr;
    more_thread_button = nullptr;
    _document = nullptr;
}

void MailPager::showMoreButton(bool shown) {
    if (more_button)
        more_button->SetClass("hidden", !shown);
}

Ref<rml::Element> MailPager::element(std::string_view id) const {
    const Ref<rml::Document> document = _document.lock();
    return document ? document->GetElementById(id) : nullptr;
}

void MailPager::resetMoreButtonText(std::string_view textId) {
    for (const Ref<rml::Element>& button : {more_button, more_thread_button})
        if (const Ref<rml::Element> text = button ? button->GetElementById(textId) : nullptr)
            text->SetInnerText(localize("email_getmore"));
}

void MailPager::getMore() {
    if (!_data.mailbox)
        return;
    _data.clearSelectionIfFooter();
    if (_data.mailbox->exceedsCapacity()) {
        _data.mailbox->markMailboxAsMore(false);
        return;
    }
    _data.showWaitingMessage(element("more_button_text_wrap"));
    getMoreMessagesV2(_data.mailbox->getLastMessageId().value_or(0), false);
}

void MailPager::getMoreMessagesV2(std::int64_t last_id, bool reload) {
    if (!_data.mailbox)
        return;
    const int mailboxId = _data.mailbox->id;
    constexpr int limit = QDMail::getIncrementalPageSize();
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "get_message_set",
        .params =
            {{"mailbox_id", mailboxId}, {"last_message_id", last_id}, {"limit", limit}, {"bounding_message_id", 0}},
        .callback =
            [mailboxId, reload](const Value& data) {
                MailData& self = MailData::GetInstance();
                QDMailbox* target = QELMail::mail() ? QELMail::mail()->getMailboxByID(mailboxId) : nullptr;
                if (!target)
                    return self.hideWaitingMessage();
                target->setDirty(false);
                const Value list = data["message_list"_k];
                QELMail::fillMailbox(target, data, false);
                QELMail::GetInstance().metadata.loaded[mailboxId] = true;
                // A full page says that older mail may remain, also after a short page once cleared the flag.
                const bool full = static_cast<int>(list.size()) >= limit;
                if (target->hasMore() != full && !(full && target->exceedsCapacity()))
                    target->markMailboxAsMore(full);
                if (target->hasMore())
                    self.pager().resetMoreButtonText("more_button_text");
                self.hideWaitingMessage();
                if (reload)
                    self.reloadTableView(false);
                else
                    self.switchRefreshTableView();
            },
        ._onError =
            [](const NetError&) {
                MailData::GetInstance().pager().resetMoreButtonText("more_button_text");
                MailData::GetInstance().hideWaitingMessage();
            },
        ._noqueue = true,
    });
}

void MailPager::getMoreThread() {
    if (!_data.mailbox || !_data.thread)
        return;
    _data.clearSelectionIfFooter();
    if (_data.mailbox->exceedsCapacity()) {
        _data.mailbox->markAsMore(&*_data.thread, false);
        return;
    }
    _data.showWaitingMessage(element("more_thread_button_text_wrap"));
    getMoreMessagesThread(false);
}

void MailPager::getMoreMessagesThread(bool recursive) {
    if (!_data.mailbox || !_data.thread || _data.thread->messages.empty())
        return;
    const std::int64_t threadId = _data.thread->messages.front().threadId();
    std::int64_t lastId = _data.thread->messages.front().message_id;
    for (const MailMessage& message : _data.thread->messages)
        lastId = std::min(lastId, message.message_id);
    const int mailboxId = _data.mailbox->id;
    constexpr int limit = QDMail::getIncrementalPageSize();
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "get_thread_message_set",
        .params = {{"mailbox_id", mailboxId}, {"thread_id", threadId}, {"last_message_id", lastId}, {"limit", limit}},
        .callback =
            [mailboxId, threadId, recursive](const Value& data) {
                MailData& self = MailData::GetInstance();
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
                    self.pager().resetMoreButtonText("more_thread_button_text");
                self.hideWaitingMessage();
                self.switchRefreshTableView();
            },
        ._onError = [](const NetError&) { MailData::GetInstance().hideWaitingMessage(); },
        ._noqueue = true,
    });
}

} // namespace veldrane
