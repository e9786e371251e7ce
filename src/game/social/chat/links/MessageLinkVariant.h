#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

/// What each kind of link in a chat message means in this game.
namespace veldrane::MessageLinkVariant {

inline constexpr int TYPE_APC = 1;
inline constexpr int TYPE_BLOG = 2;
inline constexpr int TYPE_SH = 3;
inline constexpr int TYPE_BLOG_GROUP = 4;

struct LinkHandler {
    int link_type = 0;
    std::function<bool(std::string_view payload)> validator;
    std::function<double(std::string_view payload)> get_id;
    /// A text or a text key.
    std::function<std::string(std::string_view payload)> get_btn_title;
    std::optional<std::string> btn_icon;
    std::string css_class;
    std::function<void(double id)> callback;
};

/// By link type.
const std::map<int, LinkHandler>& LINK_HANDLERS();

/// The id before the first dot of a payload, 0 when it is no number, and the title after that dot.
double PayloadId(std::string_view payload);
std::optional<std::string> PayloadTitle(std::string_view payload);

} // namespace veldrane::MessageLinkVariant
