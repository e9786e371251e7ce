#pragma once

#include "base/Ref.h"

#include <cstdint>
#include <string_view>

namespace veldrane {

class MailData;
namespace rml {
class Document;
class Element;
} // namespace rml

/// Fetches older mail a page at a time: below the mailbox's list and below an open thread, each through its own
/// get-more button.
class MailPager {
public:
    explicit MailPager(MailData& data);

    /// Makes the two buttons in the mail screen's document.
    void link(const Ref<rml::Document>& document);
    void unlink();

    /// The get-more button below the mailbox list.
    void getMore();
    /// Fetches the page of the shown mailbox older than `last_id`; with `reload` the list is rebuilt afterwards.
    void getMoreMessagesV2(std::int64_t last_id, bool reload);
    /// The get-more button below an open thread.
    void getMoreThread();
    /// Fetches the page of the open thread older than its oldest message; `recursive` leaves the screen alone.
    void getMoreMessagesThread(bool recursive);

    const Ref<rml::Element>& getMoreButton() const { return more_button; }
    const Ref<rml::Element>& getMoreThreadButton() const { return more_thread_button; }
    /// Shows or hides the get-more button below the mailbox list.
    void showMoreButton(bool shown);

private:
    void resetMoreButtonText(std::string_view textId);
    Ref<rml::Element> element(std::string_view id) const;

    MailData& _data;
    Weak<rml::Document> _document;
    Ref<rml::Element> more_button;
    Ref<rml::Element> more_thread_button;
};

} // namespace veldrane
