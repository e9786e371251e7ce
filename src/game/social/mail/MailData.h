#pragma once

#include "base/Markup.h"
#include "base/Runtime.h"
#include "base/Signal.h"
#include "game/social/mail/MailMessage.h"
#include "game/social/mail/MailPager.h"
#include "game/social/mail/MailReader.h"
#include "game/social/mail/MailRows.h"
#include "game/social/mail/MailSelection.h"
#include "game/social/mail/QDThread.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class MailTableView;
class ViewModel;
class QDMailbox;
namespace rml {
class Document;
class Element;
} // namespace rml

/// What a message opens in: a view, a document, or nothing.
struct MailOpening {
    std::string document;
    std::string view;
};

/// What a report or help document shows: its first attachment's decoded payload and type.
struct MailReportData {
    Value data;
    int report_type = 0;
    std::int64_t message_id = 0;
};

/// The mail screen's controller: its tabs, the mailbox and thread it shows, and what it does with the checked rows and
/// the open message. Its rows are a `MailRows`, the checks a `MailSelection`, the fetches of older mail a `MailPager`
/// and the opening of threads and messages a `MailReader`.
class MailData final : public Singleton<MailData> {
public:
    static constexpr int kSpacerCount = 3;
    static constexpr double kExpiredOffset = 604800;
    static constexpr int kCapacityWarning = 300;
    static constexpr int kSearchMailboxId = 100;
    /// What a battle was fought over, as report documents name it.
    static constexpr std::string_view kCombatCityType = "city";
    static constexpr std::string_view kCombatWonderType = "wonder";
    static constexpr std::string_view kCombatEncampedType = "encamped";
    static constexpr std::string_view kCombatResourceType = "resource";
    static constexpr std::string_view kCombatCreatureType = "creature";
    static constexpr std::string_view kCombatHeroCreatureType = "hero_creature";
    static constexpr std::string_view kCombatRuinControPointType = "ruin_control_point";
    static constexpr std::string_view kCombatRuinShrineType = "ruin_shrine";
    static constexpr std::string_view kCombatRuinVassalType = "ruin_vassal";
    static constexpr std::string_view kCombatRuinCapital = "ruin_capital";
    static constexpr std::string_view kCombatPveCityType = "pve_city";
    static constexpr std::string_view kCombatEmpireTileExpansionType = "expansion_tile";

    MailData();
    ~MailData();

    // The screen.
    void openView();
    void closeView();
    /// Whether the mail screen shows.
    bool isViewOpen() const { return opened; }
    void resetData();
    void linkDocumentElements(const Ref<rml::Document>& document);
    void unlinkDocumentElements();
    bool isLinked() const { return static_cast<bool>(_document.lock()); }

    // Tabs and mailboxes.
    void setMailbox(std::optional<std::string> name, std::function<void()> callback = {});
    void setMailboxById(int mailboxId);
    void setMailboxAndTriggerMessageById(std::int64_t mailboxId, std::int64_t messageId);
    bool setSource(std::optional<std::string> name, bool spinner);
    void refreshCurrentTab();
    void refreshCurrentSource();
    void onMailboxShow();
    void refreshMailbox();
    bool getCurrentHasMore() const;
    bool isMailboxLoaded() const;
    bool isMailboxWorking() const { return working || !safeToReload; }
    bool hasMailbox() const { return mailbox != nullptr; }
    QDMailbox* getMailbox() const { return mailbox; }
    int getCurrentMailboxId() const;
    std::string getMailboxName() const;
    double getBadgeUnreadCount(std::string_view tab) const;
    void showWaitingMessage(const Ref<rml::Element>& element, bool disableInput = false);
    void hideWaitingMessage(bool skipSafeToReload = false);
    void setBodyState(std::string_view state);
    void toggleTabBar(bool on);
    void toggleFooter(bool shown, bool refresh, bool reload, bool alwaysVisible = false);
    bool isFooterActive() const { return footerOn; }
    void checkCapacity();
    bool onBack(std::function<void()> callback = {}, bool force = false);
    std::string getTopHomeTitle() const;
    const Ref<rml::Element>& getMoreButton() const { return _pager.getMoreButton(); }
    const Ref<rml::Element>& getMoreThreadButton() const { return _pager.getMoreThreadButton(); }
    void setiFrame(std::string_view name);
    void unsetiFrame();
    void setiFramePath(std::string_view path);

    // Fetching older mail.
    MailPager& pager() { return _pager; }
    void getMore() { _pager.getMore(); }
    void getMoreMessagesV2(std::int64_t last_id, bool reload) { _pager.getMoreMessagesV2(last_id, reload); }
    void getMoreThread() { _pager.getMoreThread(); }
    void getMoreMessagesThread(bool recursive) { _pager.getMoreMessagesThread(recursive); }
    /// Clears the checks while the footer shows them, as a fetch changes the list under them.
    void clearSelectionIfFooter();

    // Rows, from 1 at the top.
    using Row = MailRows::Row;
    MailRows& rows() { return _rows; }
    std::optional<QDThread> getThreadByIndex(int row) { return _rows.getThreadByIndex(row); }
    std::optional<MailMessage> getMessageByIndex(int row) { return _rows.getMessageByIndex(row); }
    int getThreadCount() const { return _rows.getThreadCount(); }
    int getMessageCount() const { return _rows.getMessageCount(); }
    bool hasThread() const { return thread.has_value(); }
    void reloadTableView(bool backToTop) { _rows.reloadTableView(backToTop); }
    void refreshTableView() { _rows.refreshTableView(); }
    void switchRefreshTableView() { _rows.switchRefreshTableView(); }
    const Row& row(int number) { return _rows.row(number); }
    static void formatCheckedMessage(rml::Element& cell, int row);
    static void formatAsRead(bool read, const Ref<rml::Element>& from, const Ref<rml::Element>& subject,
                             const Ref<rml::Element>& wrapper);
    static bool isMarkedAsRead(const MailMessage& message);
    static std::string getFrom(const MailMessage& message, std::optional<int> system);
    static std::string getSubject(const MailMessage& message, std::optional<int> system);
    static std::string getBody(const MailMessage& message, std::optional<int> system);
    static Value localizeBodyTableData(Value body_data);
    static std::string getAllianceTag(const MailMessage& message);
    /// The name without surrounding blanks and without a leading province prefix ("#12 Name" gives "Name").
    static std::string trimFrom(std::string_view from);
    static std::string censor(std::string_view text);
    std::function<void()> getOnClickForIndex(int row) const { return _rows.getOnClickForIndex(row); }

    // The selection.
    bool isChecked(int row) const;
    void addMessageToChecked(int row);
    void checkMessage(int row);
    void checkAll();
    void clearChecks(bool reload);
    void updateCounts();
    void refreshFooter();
    /// The counts and the rows, after the selection changed as a whole.
    void UpdateCheckedMessages();
    void updateCells() { UpdateCheckedMessages(); }
    /// Whether the lead messages of the threads at these rows, or every thread when all is checked, are read.
    bool isMessageThreadRead(const std::vector<int>& rows, bool everyRowChecked);
    bool shouldForceFooterVisible() const { return false; }
    bool checkMarkedAsReadButtonDisable();
    MailSelection& selection() { return _selection; }
    /// The open message, none when no message page is open.
    const std::optional<OpenMessage>& message() const { return _reader.message; }

    // Search and bulk actions.
    bool search(std::string_view text);
    void revertSearch(std::optional<std::string> tab = std::nullopt);
    bool isSearching() const { return searching; }
    bool isSearchShowing() const { return search_showing; }
    void showSearchBar();
    void hideSearchBar();
    void markCheckedMessages();
    void deleteCheckedMessages();
    void deleteCurrentMessage();
    void removeThreadAll(const QDThread& thread);

    // The message and thread views.
    MailReader& reader() { return _reader; }
    const MailReader& reader() const { return _reader; }
    void readMessage(int row) { _reader.readMessage(row); }
    void followThread(int row) { _reader.followThread(row); }
    void openMessage(const MailMessage& message, int row) { _reader.openMessage(message, row); }
    void closeMessagePopup() { _reader.closeMessagePopup(); }
    Ref<rml::Document> getMessagePopup() const { return _reader.getMessagePopup(); }
    bool hasNextMessage() const { return _reader.hasNextMessage(); }
    void setNextMessage() { _reader.setNextMessage(); }
    bool hasPrevMessage() const { return _reader.hasPrevMessage(); }
    void setPrevMessage() { _reader.setPrevMessage(); }
    void markCurrentMessageRead() { _reader.markCurrentMessageRead(); }
    std::string getTopTitle() const { return _reader.getTopTitle(); }
    Markup getTopRightRML() const { return _reader.getTopRightRML(); }
    static void viewRefreshHeader() { MailReader::viewRefreshHeader(); }
    void refreshNavHeader();
    void setSenderImage(const Ref<rml::Document>& document, const MailMessage& message);
    void setSenderImageByElement(const Ref<rml::Element>& portrait, const MailMessage& message);
    const MailMessage* getMessageData() const { return message() ? &message()->msg : nullptr; }
    OpenMessage* getMessageParams() { return _reader.message ? &*_reader.message : nullptr; }
    bool hasMessage() const { return message() && message()->idx >= 1; }
    void revertThread(std::optional<std::string> tab = std::nullopt) { _reader.revertThread(std::move(tab)); }
    /// Fills the letter's bookmark bars into `parent`.
    void getAttachments(const MailMessage& message, const Ref<rml::Element>& parent);
    static bool validBookmark(const Value& payload);
    static bool hasHyperLinkBookmark(const Value& attachments, const Value& province, const Value& tile,
                                     const Value& chunk);
    static void addCoordinationHyperLinkInBookmark(MailMessage& message, bool exclude_time_format);

    // Reports and helps.
    static std::optional<std::string> getReportDocumentForReportType(const Value& report_type);
    static std::optional<std::string> getReportDocumentForAttachment(const Value& attachment);
    static std::optional<std::string> getReportViewForAttachment(const Value& attachment);
    static std::optional<std::string> getHelpDocumentForAttachment(const Value& attachment);
    static std::optional<std::string> getHelpViewForAttachment(const Value& attachment);
    static bool hasAttachments(const MailMessage& message);
    /// 1 for a report, 2 for a help message, none for a letter.
    std::optional<int> isMessageSystem(const MailMessage& message) const;
    bool isMessageReport(const MailMessage& message) const;
    bool isMessageHelp(const MailMessage& message) const;
    /// What the message opens in; readies the message for it.
    MailOpening openingFor(MailMessage& message);
    std::optional<MailReportData> buildReport(const Ref<rml::Document>& document);
    std::optional<MailReportData> buildReportView(ViewModel& view);
    /// For a help: its payload and type, without a message id; the view's fields when a view is given.
    std::optional<MailReportData> buildHelp(const Ref<rml::Document>& document, ViewModel* view);
    void buildCommonView(ViewModel& view);
    static void buildReportHeader(ViewModel& view, std::string_view title, std::string_view banner_image,
                                  const Value& title_text_parameters, std::string_view tint_class);
    std::optional<MailReportData> getReportData() const;
    void buildCommon(const Ref<rml::Document>& document);
    static void getMailData(MailMessage& message);
    void setSenderName(const Ref<rml::Document>& document, std::optional<int> system);

    // Saved copies, blocking, bookmarks, reply and translation.
    bool isMessageSaved(const MailMessage& message) const;
    bool isThreadSaved(const QDThread& thread) const;
    bool isMessageGlobal(const MailMessage& message) const;
    bool isThreadGlobal(const QDThread& thread) const { return thread.first && isMessageGlobal(*thread.first); }
    bool isCurrentMessageSaved() const;
    bool isCurrentMessageGlobal() const;
    static void setMessageSavedIcon(const Ref<rml::Element>& parent, std::string_view name, bool saved, bool global);
    void toggleSavedByIndex(int row);
    bool toggleThreadSaved(const QDThread& thread, bool refresh);
    bool toggleMessageSaved(const MailMessage& message, bool refresh, bool inDetail);
    bool toggleCurrentMessageSaved(bool inDetail);
    void blockCurrent();
    bool isCurrentMessageBlocked() const { return message() && message()->blocked; }
    void setCurrentMessageBlocked(const Ref<rml::Document>& document, bool blocked);
    void getMessageBlocked(const Ref<rml::Document>& document, bool forced);
    void saveBookmark(int which);
    void replyCurrent();
    void deleteCurrentConfirm();
    void translateMessage(const Ref<rml::Document>& document, std::function<void()> callback);
    bool isMessageTranslated() const { return message() && message()->translated; }
    bool wasTranslationSkipped() const { return message() && message()->translation_skipped; }

    /// The mailbox shown, or the search mailbox, or none.
    QDMailbox* mailbox = nullptr;
    /// The thread opened, or none.
    std::optional<QDThread> thread;
    std::optional<std::string> currentSource;
    std::optional<std::string> lastSource;
    QDMailbox* revertMailbox = nullptr;
    /// A fetch or a bulk action runs: the list refuses checks and other actions.
    bool working = false;
    bool safeToReload = true;
    bool loaded = false;
    bool opened = false;
    bool searching = false;
    bool search_showing = false;
    bool loading = false;
    bool footerOn = false;
    /// Bookmark claims in flight, by message id and attachment position.
    std::set<std::pair<std::int64_t, int>> claimingBookmarkSet;

private:
    Ref<rml::Element> element(std::string_view id) const;
    void updateFirstMailbox(QDMailbox* target, std::function<void()> callback);
    void hideSpinner();
    std::vector<std::int64_t> collectCheckedMessageIds();
    void afterBulkArchive();
    void markCheckedCallback();
    void deleteCheckedCallback();
    void _setTab(std::optional<std::string_view> name);
    /// Opens the row below, else the one above, else closes the page; whether it went to the row below.
    bool moveAwayFromOpenMessage() { return _reader.moveAwayFromOpenMessage(); }
    void refreshAfterSaving(bool inDetail);

    MailSelection _selection;

    Weak<rml::Document> _document;
    Weak<rml::Element> lastSpinerElement;
    Connection _contentLoaded;
    std::unique_ptr<QDMailbox> _searchMailbox;
    bool _capacityWarningAllowed = true;
    MailRows _rows{*this};
    MailPager _pager{*this};
    MailReader _reader{*this};
};

} // namespace veldrane
