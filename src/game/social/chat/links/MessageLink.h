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
    std::string btn_title;
    std::optional<std::string> btn_icon;
    std::function<void(double id)> callback;
    int link_type = 0;
};

/// The body as markup: the text escaped, each valid link a span of its kind's class that carries its number.
Markup ProcessMessage(std::string_view text);
/// The valid links of a text, in order.
std::vector<Link> GetMessageLinks(std::string_view text);

} // namespace veldrane::MessageLink
