#pragma once

#include "base/Markup.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Finds the links in a chat message. A link is written "[link:TYPE:PAYLOAD]", where TYPE is a link type of
/// `MessageLinkVariant` and PAYLOAD holds no "]"; a link whose handler finds it invalid stays plain text.
namespace veldrane::MessageLink {

struct Link {
    double id = 0;
    /// The handler's title: a text key, or the title that the link's writer gave it.
    std::string btn_title;
    /// The title as it shows: the key localised, or the writer's title as written.
    std::string shown_title;
    std::optional<std::string> btn_icon;
    std::function<void(double id)> callback;
    int link_type = 0;
};

/// The body as markup: the text shown as written, each valid link a span of its kind's class that carries its number.
Markup ProcessMessage(std::string_view text);
/// The body as it reads once shown, each valid link replaced by its title.
std::string ShownText(std::string_view text);
/// The valid links of a text, in order.
std::vector<Link> GetMessageLinks(std::string_view text);

} // namespace veldrane::MessageLink
