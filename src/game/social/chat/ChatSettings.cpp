/*
 * Picks image names for the chat's look. The chat bar's dots go through one helper that asks for
 * the active theme on each call, so a caller sees a change of theme only when it asks again. The
 * ruler icons don't depend on the theme.
 */
#include "game/social/chat/ChatSettings.h"

#include "framework/engine/ActiveTheme.h"

namespace veldrane {

namespace {

constexpr std::string_view kPrestigeTheme = "prestige01";

std::string themed(std::string_view prestige, std::string_view plain) {
    return std::string(ActiveTheme::Get() == kPrestigeTheme ? prestige : plain);
}

} // namespace

// Each result views a string literal, so callers may keep it.
std::string_view ChatThemeVariant::GetRulerImage(std::string_view rulerName) {
    if (rulerName == "emperor")
        return "titleicon_kingdom_00_king.png";
    if (rulerName == "duke")
        return "titleicon_duke_crown.png";
    if (rulerName == "king")
        return "king_icon.png";
    if (rulerName == "conqueror")
        return "title_icon_winner_destroyer_02.png";
    return {};
}

std::string UIChatBarVariant::getSelectedImg() {
    return themed("chat_red_dot_prestige01.png", "chat_red_dot.png");
}

std::string UIChatBarVariant::getNotSelectedImg() {
    return themed("chat_not_selected_dot_prestige01.png", "chat_not_selected_dot.png");
}

std::string UIChatBarVariant::getSelectedDotImg() {
    return themed("chat_select_dot_prestige01.png", "chat_select_dot.png");
}

} // namespace veldrane
