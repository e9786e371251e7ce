/*
 * Finds links of the form [link:type:payload] in a message and turns them into markup, plain text
 * or a list of link records. All three outputs walk the text with nextLink, so they agree on what
 * is a link and in which order. The handler table decides which types exist, which payloads are
 * valid and what title is shown. Text that does not pass as a link stays in the message as
 * written.
 */
#include "game/social/chat/links/MessageLink.h"

#include "framework/engine/Localizator.h"
#include "game/social/chat/links/MessageLinkVariant.h"

namespace veldrane::MessageLink {

namespace {

constexpr std::string_view kOpen = "[link:";

struct Found {
    std::size_t begin = 0;
    std::size_t end = 0;
    int type = 0;
    std::string payload;
    // Points into the handler table, which must therefore outlive this record.
    const MessageLinkVariant::LinkHandler* handler = nullptr;
};

/// The next link at or after `from` whose handler accepts it; nothing when there is none.
std::optional<Found> nextLink(std::string_view text, std::size_t from) {
    const auto& handlers = MessageLinkVariant::LINK_HANDLERS();
    while (true) {
        const std::size_t begin = text.find(kOpen, from);
        if (begin == std::string_view::npos)
            return std::nullopt;
        const std::size_t typeStart = begin + kOpen.size();
        const std::size_t colon = text.find(':', typeStart);
        const std::size_t close = text.find(']', typeStart);
        // The next search starts just past this opening, so each rejected candidate moves the loop
        // forward, and a link that begins inside a broken one is still found.
        from = typeStart;
        if (colon == std::string_view::npos || close == std::string_view::npos || colon > close)
            continue;
        const std::string_view type = text.substr(typeStart, colon - typeStart);
        // At most three digits are accepted, which keeps std::stoi within range.
        if (type.empty() || type.find_first_not_of("0123456789") != std::string_view::npos || type.size() > 3)
            continue;
        const int number = std::stoi(std::string(type));
        const auto handler = handlers.find(number);
        if (handler == handlers.end())
            continue;
        std::string payload(text.substr(colon + 1, close - colon - 1));
        if (!handler->second.validator(payload))
            continue;
        // For "[link:5:abc]" the colon is at 7 and the bracket at 11, so the payload is "abc" and
        // end is 12, the first character after the link. The payload may contain colons, but it
        // stops at the first closing bracket.
        return Found{begin, close + 1, number, std::move(payload), &handler->second};
    }
}

/// A title that the link's writer gave is theirs and shows as written; only the handler's own key is localised.
std::string shownTitle(const Found& link) {
    const std::string title = link.handler->get_btn_title(link.payload);
    const std::optional<std::string> written = MessageLinkVariant::PayloadTitle(link.payload);
    return written && *written == title ? title : localize(title);
}

/// What a player wrote, shown as it stands: never taken for a text key.
Markup asWritten(std::string_view text) {
    // Empty text adds no element, for instance between two adjacent links.
    return text.empty() ? Markup() : markup("<val>{}</val>", text);
}

} // namespace

Markup ProcessMessage(std::string_view text) {
    Markup shown;
    std::size_t at = 0;
    int number = 0;
    while (const std::optional<Found> link = nextLink(text, at)) {
        shown += asWritten(text.substr(at, link->begin - at));
        // The data-link number counts accepted links from 0, so it is also the link's index in the
        // result of GetMessageLinks for the same text. Filtering or reordering in only one of them
        // would break that match.
        shown += markup("<span class='{}' data-link='{}'>{}</span>", link->handler->css_class, number++,
                        asWritten(shownTitle(*link)));
        at = link->end;
    }
    shown += asWritten(text.substr(at));
    return shown;
}

// Uses the same titles as ProcessMessage, but without markup or link numbers.
std::string ShownText(std::string_view text) {
    std::string shown;
    std::size_t at = 0;
    while (const std::optional<Found> link = nextLink(text, at)) {
        shown.append(text.substr(at, link->begin - at)).append(shownTitle(*link));
        at = link->end;
    }
    return shown.append(text.substr(at));
}

std::vector<Link> GetMessageLinks(std::string_view text) {
    std::vector<Link> links;
    std::size_t at = 0;
    while (const std::optional<Found> link = nextLink(text, at)) {
        const MessageLinkVariant::LinkHandler& handler = *link->handler;
        // The handler's title is kept as it came, possibly a text key, beside the title that is
        // displayed. The callback is only stored here, not run.
        links.push_back({.id = handler.get_id(link->payload),
                         .btn_title = handler.get_btn_title(link->payload),
                         .shown_title = shownTitle(*link),
                         .btn_icon = handler.btn_icon,
                         .callback = handler.callback,
                         .link_type = link->type});
        at = link->end;
    }
    return links;
}

} // namespace veldrane::MessageLink
