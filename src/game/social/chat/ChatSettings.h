#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// How this build's chat looks, and the kinds of block that the server knows.
namespace veldrane {

namespace ChatThemeVariant {
inline constexpr std::string_view normal_text_color = "white";
inline constexpr std::string_view invader_text_color = "white";
inline constexpr std::string_view tournament_text_color = "#ffe659";
inline constexpr std::string_view minigame_me_text_color = "#229F5B";
inline constexpr std::string_view minigame_other_text_color = "#E2162D";
inline constexpr std::string_view navigation_bar_text_color = "white";
/// This build styles a neutral province title like a good one.
inline constexpr std::string_view neutral_title_class = {};

/// The icon of a ruler's kind ("emperor", "duke", "king", "conqueror"); empty for any other.
std::string_view GetRulerImage(std::string_view rulerName);
} // namespace ChatThemeVariant

namespace UIChatBarVariant {
/// The most lines that the HUD's chat bar shows.
inline constexpr int MAX_CHAT_LINE = 2;
inline constexpr bool showUnreadMessagesBadge = false;
std::string getSelectedImg();
std::string getNotSelectedImg();
std::string getSelectedDotImg();
} // namespace UIChatBarVariant

/// Kinds of block, as bits in the server's values.
enum class BlockType : std::uint32_t {
    none = 0,
    alliance = 1,
    profile = 2,
    email = 4,
    chat = 8,
    all = 2147483647,
};

constexpr BlockType operator|(BlockType a, BlockType b) {
    return static_cast<BlockType>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

} // namespace veldrane
