/*
 * Drives the mail screen: which mailbox or embedded page is open, the tab bar, the footer, the
 * waiting spinner and the first fetch of a mailbox. setMailbox sends page tabs to setiFrame; for a
 * mailbox, setSource picks it and starts the wait, and the list then comes from local data or from
 * the server through updateFirstMailbox. `working` is raised by showWaitingMessage and lowered by
 * hideWaitingMessage, and setSource refuses a change while it is up. The document is held weakly
 * and its elements are looked up at each use, so state can change while no document is linked.
 */
#include "game/social/mail/MailData.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/LoadingSpinnerManager.h"
#include "game/app/PlayerContext.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/city/Empire.h"
#include "game/social/mail/MailDataUtil.h"
#include "game/social/mail/MailDataVariant.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "platform/input/Input.h"
#include "platform/rml/Document.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Plain comparisons hold for any char value, whereas std::isdigit is undefined for negative ones,
// such as the bytes of a UTF-8 name may be.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void cancelTouches() {
    input::Input::GetInstance().cancelCursors();
}

} // namespace

MailData::MailData() = default;
MailData::~MailData() = default;

// Drops a leading number tag from a sender's name: "#12 Alice" gives "Alice", while "#12Alice" and
// "#12" stay whole. The digits may be absent, so "# Alice" gives "Alice" too.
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

void MailData::openView() {
    opened = true;
}

void MailData::closeView() {
    opened = false;
    if (const Ref<rml::Element> frame = element("mail_iframe"))
        frame->SetAttribute("src", "");
}

// Clears state only and touches no element: footerOn is set directly, not through toggleFooter,
// which could reload the table. With both sources gone, the next setSource without a name falls
// back on "inbox".
void MailData::resetData() {
    mailbox = nullptr;
    currentSource.reset();
    lastSource.reset();
    working = false;
    lastSpinerElement = nullptr;
    _rows.reset();
    // The next visit starts at a mailbox's list: a thread, a search or checks left open belong to the screen that
    // closed, and would show under another tab.
    thread.reset();
    searching = false;
    search_showing = false;
    revertMailbox = nullptr;
    _selection.clear();
    footerOn = false;
}

// Gives null both when the document is gone and when it has no such id, so callers test the result
// before using it.
Ref<rml::Element> MailData::element(std::string_view id) const {
    const Ref<rml::Document> document = _document.lock();
    return document ? document->GetElementById(id) : nullptr;
}

// The document is stored before the footer is toggled, because element() finds the footer through
// it. If the rows cannot be linked, the counts and the footer are left alone.
void MailData::linkDocumentElements(const Ref<rml::Document>& document) {
    if (!document)
        return;
    _document = document;
    _pager.link(document);
    if (!_rows.link(document))
        return;
    updateCounts();
    toggleFooter(false, false, false);
}

// The frame is emptied first, while `_document` still leads to it; after the reset element() would
// find nothing.
void MailData::unlinkDocumentElements() {
    unsetiFrame();
    _pager.unlink();
    _document = nullptr;
    _rows.unlink();
}

// Rebuilds the tab bar in the order of kMailTabs, marks `name` as the chosen tab and fills in the
// unread badges. Without a name, each shown tab is drawn as off.
void MailData::_setTab(std::optional<std::string_view> name) {
    const auto& tabs = MailDataVariant::kMailTabs;
    // The tabs share 99.8% of the bar, a little under the full width; four tabs, for example,
    // would get 24.95% each.
    const std::string width = fmt::format("{:.2f}%", (100 - 0.2) / static_cast<double>(std::size(tabs)));
    const Ref<rml::Element> bar = element("email_tabbar");
    if (!bar)
        return;
    // Rows carry a star of the same id as the saved tab, so tabs are looked for in the tab bar only.
    const auto tabNamed = [&bar](std::string_view tab) { return bar->GetElementById(tab); };
    // Hiding the whole set first means that a tab missing from kMailTabs stays hidden; the loop
    // below brings back the others.
    for (const std::string_view tab : MailDataUtil::kAllTabs)
        if (const Ref<rml::Element> found = tabNamed(tab))
            found->AddClass("hide");
    // Each tab sits in a node of its own; the nodes go back in the shown order.
    std::vector<Ref<rml::Element>> nodes;
    std::vector<Ref<rml::Element>> shown;
    Ref<rml::Element> parent;
    for (const std::string_view tab : tabs) {
        const Ref<rml::Element> found = tabNamed(tab);
        if (!found)
            continue;
        const Ref<rml::Element> node = found->GetParentNode();
        if (!node || !node->GetParentNode())
            continue;
        // The parent has to be read before the node is removed, since a detached node no longer
        // leads to it. It is set whenever `nodes` gains an entry, so the loop that appends them
        // never meets a null parent.
        parent = node->GetParentNode();
        node->RemoveFromParent();
        found->RemoveClass("hide");
        found->RemoveClass("mail_tab_first");
        found->RemoveClass("mail_tab_last");
        found->SetClass("mail_toggle_on", name && *name == tab);
        found->SetClass("mail_toggle_off", !(name && *name == tab));
        node->SetProperty("width", width);
        nodes.push_back(node);
        shown.push_back(found);
    }
    for (const Ref<rml::Element>& node : nodes)
        parent->AppendChild(node);
    // The end classes were taken off above and come back only with three or more tabs shown, so
    // with one or two no tab carries them.
    if (shown.size() > 2) {
        shown.front()->AddClass("mail_tab_first");
        shown.back()->AddClass("mail_tab_last");
    }
    for (const std::string_view tab : tabs) {
        const double unread = MailDataUtil::GetUnreadCount(tab);
        if (const Ref<rml::Element> badge = bar->GetElementById(fmt::format("{}_badge", tab))) {
            // The count is a double and is cut to a whole number for display, so 3.0 shows as "3".
            // At zero or below the text is emptied and the badge hidden.
            badge->SetInnerText(unread > 0 ? std::to_string(static_cast<long long>(unread)) : "");
            badge->SetClass("hide", unread <= 0);
        }
    }
}

void MailData::refreshCurrentTab() {
    _setTab(currentSource ? std::optional<std::string_view>(*currentSource) : std::nullopt);
    refreshFooter();
}

// Opens a mailbox or a page tab. `callback` is for work that needs the list, so it does not run
// for a page tab, when setSource refuses, or when the fetch fails.
void MailData::setMailbox(std::optional<std::string> name, std::function<void()> callback) {
    const std::string tab = name ? *name : std::string(MailDataVariant::DEFAULT_TAB);
    if (!MailDataUtil::IsMailBox(tab)) {
        setiFrame(tab);
        return;
    }
    // `name` is passed on as it came, not as `tab`, so that setSource can tell a missing name and
    // return to lastSource.
    if (!setSource(name, true))
        return;
    unsetiFrame();
    searching = false;
    const QELMail::Metadata& metadata = QELMail::GetInstance().metadata;
    // The maps are const, so operator[] is not available; an id without an entry reads as false,
    // which makes a mailbox not yet fetched count as not loaded.
    const auto flag = [](const std::map<int, bool>& flags, int id) {
        const auto found = flags.find(id);
        return found != flags.end() && found->second;
    };
    if (!flag(metadata.loaded, mailbox->id) || flag(metadata.dirty, mailbox->id)) {
        updateFirstMailbox(mailbox, std::move(callback));
    } else {
        refreshCurrentTab();
        refreshMailbox();
        if (callback)
            callback();
        // setSource has already raised `working` and the spinner, and no reply will come on this
        // path to lower them. Passing true leaves safeToReload as it stands.
        hideWaitingMessage(true);
    }
    cancelTouches();
}

// Ids count from 1 in the order of kMailTabs, so id 1 opens tabs[0]. An id outside the list opens
// the default tab.
void MailData::setMailboxById(int mailboxId) {
    const auto& tabs = MailDataVariant::kMailTabs;
    if (mailboxId >= 1 && mailboxId <= static_cast<int>(std::size(tabs)))
        return setMailbox(std::string(tabs[mailboxId - 1]));
    setMailbox(std::string(MailDataVariant::DEFAULT_TAB));
}

void MailData::setMailboxAndTriggerMessageById(std::int64_t mailboxId, std::int64_t messageId) {
    const auto& tabs = MailDataVariant::kMailTabs;
    std::string tab = lastSource.value_or("inbox");
    if (mailboxId >= 1 && mailboxId <= static_cast<std::int64_t>(std::size(tabs)))
        tab = tabs[mailboxId - 1];
    // Rows count from 1. The message can only be found once the list is filled, so this runs as
    // the callback of setMailbox unless the list is already there; when no row matches, nothing
    // opens.
    const auto open = [messageId] {
        MailData& self = GetInstance();
        for (int row = 1; row <= self.getThreadCount(); ++row) {
            const std::optional<MailMessage> shown = self.getMessageByIndex(row);
            if (shown && shown->message_id == messageId)
                return self.readMessage(row);
        }
    };
    if (mailbox && isMailboxLoaded() && mailbox->name == "reports")
        return open();
    setMailbox(tab, open);
}

// Makes `name` the open mailbox and returns whether it did. While a load is under way it only
// redraws the tabs, so the highlight stays on the current source and not on the tab just tapped.
bool MailData::setSource(std::optional<std::string> name, bool spinner) {
    if (working || !safeToReload) {
        refreshCurrentTab();
        return false;
    }
    if (!name) {
        name = lastSource ? *lastSource : std::string("inbox");
        // lastSource serves for one return only; a second call without a name gets "inbox" unless
        // it has been set again.
        lastSource.reset();
    }
    // The spinner turns in the middle of the list that is loading, where it covers neither a tab's label nor a row.
    const Ref<rml::Element> spinnerElement = element("mail_wrap");
    // The old mailbox and its rows go before the lookup, so a name that is not found leaves no
    // mailbox open. currentSource changes only after the lookup succeeds.
    mailbox = nullptr;
    _rows.clear();
    QDMailbox* found = QELMail::mail() ? QELMail::mail()->getMailbox(*name) : nullptr;
    if (!found)
        return false;
    currentSource = name;
    if (spinner)
        showWaitingMessage(spinnerElement);
    mailbox = found;
    return true;
}

// Asks the server for the newest page of `target` and merges it into what is held locally. Syncing
// first lets the bounding id reflect the local messages; 0 is sent when there is no such id.
void MailData::updateFirstMailbox(QDMailbox* target, std::function<void()> callback) {
    target->sync();
    std::optional<std::int64_t> bound = target->getFirstServerMessageId();
    const int mailboxId = target->id;
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "get_message_set",
        .params = {{"mailbox_id", mailboxId},
                   {"last_message_id", 0},
                   {"limit", QDMail::getPageSize()},
                   {"xlate_mask", GameSettings::GetOption("translate_bitmask"_k)},
                   {"bounding_message_id", bound.value_or(0)}},
        .callback =
            [mailboxId, callback](const Value& data) {
                MailData& self = GetInstance();
                // The mailbox is looked up again by id instead of keeping the pointer, since the
                // mail may have been reset or closed before the reply arrives.
                QDMailbox* box = QELMail::mail() ? QELMail::mail()->getMailboxByID(mailboxId) : nullptr;
                if (!box)
                    return self.hideWaitingMessage();
                // Counted before the fill, because a short list means different things for a box
                // that was empty and for one that already held mail.
                const int before = box->messageCount();
                self.refreshCurrentTab();
                QELMail::fillMailbox(box, data, true);
                // A full page leaves older mail on the server, though an earlier short page had said otherwise.
                if (static_cast<int>(data["message_list"_k].size()) >= QDMail::getPageSize() && !box->hasMore() &&
                    !box->exceedsCapacity())
                    box->markMailboxAsMore(true);
                self.checkCapacity();
                const int after = box->messageCount();
                // With a page size of 20, for example: 0 messages after the fill means no more
                // mail; 5 in a box that was empty asks for older ones below the lowest id; 5 in a
                // box that already held some ends the paging. At 20 or more the mark for more is
                // left as it is.
                if (after == 0) {
                    box->markMailboxAsMore(false);
                } else if (after < QDMail::getPageSize()) {
                    const std::int64_t lowest = box->getLastMessageId().value_or(0);
                    if (before == 0) {
                        log::info("Performing a More update after Message %s", lowest);
                        // The player may have changed tabs during the request, so older mail is
                        // fetched only if this box is still the open one.
                        if (self.mailbox == box)
                            self.getMoreMessagesV2(lowest, true);
                        if (callback)
                            callback();
                        return;
                    }
                    box->markMailboxAsMore(false);
                    log::info("Skipping a More update after Message %s", lowest);
                }
                QELMail::GetInstance().metadata.loaded[mailboxId] = true;
                self.hideWaitingMessage();
                self.reloadTableView(true);
                if (callback)
                    callback();
            },
        ._onError =
            [](const NetError&) {
                // `loaded` is not set here, so a mailbox that was never fetched is asked for again
                // on the next visit. Ending the wait matters on failure too, as setSource would
                // otherwise keep refusing.
                MailData& self = GetInstance();
                self.hideWaitingMessage();
                self.reloadTableView(true);
            },
        ._noqueue = true,
    });
}

// Both flags are set by hand so that setSource cannot turn the reload away while an earlier
// request is still out.
void MailData::refreshCurrentSource() {
    working = false;
    safeToReload = true;
    if (mailbox)
        mailbox->setDirty(true);
    setMailbox(currentSource);
}

void MailData::onMailboxShow() {
    if (!mailbox)
        return;
    // setiFrame leaves `mailbox` as it was, so currentSource, not `mailbox`, tells whether a list
    // or a page is up.
    if (!currentSource || MailDataUtil::IsMailBox(*currentSource))
        switchRefreshTableView();
    else
        setiFrame(*currentSource);
}

void MailData::refreshMailbox() {
    if (!mailbox)
        return;
    mailbox->sync();
    reloadTableView(true);
}

// A search and a thread show a part of the mail, so neither offers more. The capacity itself still
// passes: at a capacity of 100, 100 threads may load more and 101 may not.
bool MailData::getCurrentHasMore() const {
    return mailbox && mailbox->hasMore() && mailbox->threadCount() <= mailbox->database.getCapacity() && !searching &&
           !thread;
}

bool MailData::isMailboxLoaded() const {
    if (!mailbox)
        return false;
    const auto& loadedFlags = QELMail::GetInstance().metadata.loaded;
    const auto found = loadedFlags.find(mailbox->id);
    return found != loadedFlags.end() && found->second;
}

int MailData::getCurrentMailboxId() const {
    return mailbox ? mailbox->id : -1;
}

std::string MailData::getMailboxName() const {
    if (searching)
        return "search";
    return currentSource.value_or("");
}

// The count comes from the empire's badge counts, not from the messages held. Mailbox ids 1 to 4
// map to kUnreadBadges by id - 1, so id 3 reads entry 2; other ids, a missing mailbox or no empire
// give 0.
double MailData::getBadgeUnreadCount(std::string_view tab) const {
    QDMail* root = QELMail::mail();
    QDMailbox* box = root ? root->getMailbox(tab) : nullptr;
    const Empire* empire = Empire::current().get();
    if (!box || !empire || box->id < 1 || box->id > 4)
        return 0;
    const CountMap counts = empire->getBadgeCounts();
    const auto found = counts.find(std::string(MailDataUtil::kUnreadBadges[box->id - 1]));
    return found != counts.end() ? found->second : 0;
}

void MailData::showWaitingMessage(const Ref<rml::Element>& spinnerOn, bool /*disableInput*/) {
    if (spinnerOn) {
        // Removing an earlier spinner first keeps to a single image, as lastSpinerElement can
        // remember only one.
        hideSpinner();
        // The spinner turns in an image of its own over the element, so that the element itself stays upright.
        const Ref<rml::Element> image = spinnerOn->AppendChildFromRML(
            markup("<img id='mail_spinner' class='mail_spinner' src='icon_spinner.svg'/>"), true);
        LoadingSpinnerManager::showSpinnerOn(image);
        lastSpinerElement = image;
    } else {
        LoadingScreenManager::ShowLoadingScreen();
    }
    working = true;
}

void MailData::hideSpinner() {
    // The reference is weak: if the image went away with its document, there is nothing to remove
    // and only the reference is cleared.
    if (const Ref<rml::Element> image = lastSpinerElement.lock()) {
        LoadingSpinnerManager::removeSpinnerOn(image);
        image->RemoveFromParent();
    }
    lastSpinerElement = nullptr;
}

// Ends the wait begun by showWaitingMessage. A live spinner image decides which indicator is taken
// down; without one it is the loading screen.
void MailData::hideWaitingMessage(bool skipSafeToReload) {
    cancelTouches();
    if (lastSpinerElement.lock())
        hideSpinner();
    else
        LoadingScreenManager::HideLoadingScreen();
    working = false;
    if (!skipSafeToReload)
        safeToReload = true;
}

void MailData::setBodyState(std::string_view state) {
    const auto show = [this](std::string_view id, bool visible) {
        if (const Ref<rml::Element> found = element(id))
            found->SetClass("hide", !visible);
    };
    show("no_messages", state == MailDataUtil::CONTAINER_STATE::NO_MESSAGES);
    // The list is hidden only for an embedded page, so the state without messages shows the notice
    // along with the list.
    show("mail_list", state != MailDataUtil::CONTAINER_STATE::MAIL_CONTAINER);
    show("mail_container", state == MailDataUtil::CONTAINER_STATE::MAIL_CONTAINER);
}

void MailData::toggleTabBar(bool on) {
    if (const Ref<rml::Element> bar = element("email_tabbar"))
        bar->SetClass("hidden", !on);
    // Inside a thread the way back to the mailbox takes the tab bar's place.
    if (const Ref<rml::Element> back = element("thread_back"))
        back->SetClass("hide", on);
}

// Does nothing during a search or when `shown` is already the state, so `alwaysVisible` takes
// effect only on a change. When both are asked for, `reload` wins over `refresh`.
void MailData::toggleFooter(bool shown, bool refresh, bool reload, bool alwaysVisible) {
    if (searching || footerOn == shown)
        return;
    footerOn = shown;
    if (const Ref<rml::Element> footer = element("footer"))
        footer->SetClass("hide", !(shown || alwaysVisible));
    if (reload)
        reloadTableView(false);
    else if (refresh)
        refreshTableView();
}

// Warns only above kCapacityWarning, not at it. The flag is lowered before the popup, so later
// fetches do not repeat the warning while it stays down.
void MailData::checkCapacity() {
    if (!mailbox || mailbox->threadCount() <= kCapacityWarning || !_capacityWarningAllowed)
        return;
    _capacityWarningAllowed = false;
    CommonPopups::Error(
        {.title = "mail_message_warning",
         .description = DisplayText("mail_message_warning_description", {{"count", mailbox->threadCount()}})});
}

// Inside a thread, going back closes the thread and gives true only if forced with a callback set.
// Elsewhere it drops `working`, so a pending load does not block the next mailbox, and gives true.
bool MailData::onBack(std::function<void()> callback, bool force) {
    if (thread) {
        revertThread();
        return force && callback;
    }
    working = false;
    return true;
}

std::string MailData::getTopHomeTitle() const {
    if (thread)
        return localize("mail_thread_messages", {{"count", static_cast<double>(thread->count())}});
    return localize("mailhome_top_title");
}

// Any other name returns before anything is changed. currentSource has to be set before
// refreshCurrentTab, which takes the highlighted tab from it.
void MailData::setiFrame(std::string_view name) {
    std::string page;
    if (name == MailDataUtil::NEWS)
        page = "blog.rml";
    else if (name == MailDataUtil::HELPS)
        page = PlayerContext::hasAlliance() ? "alliance_helps.rml" : "alliance_detail_popup.rml";
    else
        return;
    setiFramePath(page);
    setBodyState(MailDataUtil::CONTAINER_STATE::MAIL_CONTAINER);
    currentSource = std::string(name);
    refreshCurrentTab();
}

void MailData::unsetiFrame() {
    if (const Ref<rml::Element> frame = element("mail_iframe"))
        frame->SetAttribute("src", "");
}

void MailData::setiFramePath(std::string_view path) {
    const Ref<rml::Element> frame = element("mail_iframe");
    if (!frame)
        return;
    frame->SetAttribute("src", path);
    // This page also brings a body style and a close button of its own; inside the frame the body
    // is marked and the button hidden. If the frame has no document yet, both steps are skipped.
    if (path == "alliance_detail_popup.rml")
        if (const Ref<rml::Document> page = frame->GetContentDocument()) {
            if (const Ref<rml::Element> body = page->GetElementById("body"))
                body->AddClass("in_iframe");
            if (const Ref<rml::Element> close = page->GetElementById("close_button"))
                close->AddClass("hidden");
        }
}

void MailData::clearSelectionIfFooter() {
    if (footerOn)
        clearChecks(false);
}

} // namespace veldrane
