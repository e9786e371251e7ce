/*
 * Fixes at compile time how the navigation bar is set up here: the chat hook hands back the
 * document it was given, the three load hooks do nothing, and the badge counts alone are worked
 * out at run time.
 */
#pragma once

#include "base/Ref.h"

#include <optional>
#include <string_view>

namespace veldrane::rml {
class Document;
}

/// This deployment's settings and hooks of the navigation bar.
namespace veldrane::NavigationBarVariant {

inline constexpr bool BARTOGGLE_BIND_EVENT = false;
inline constexpr bool HAS_HEROES_BADGE = false;
inline constexpr std::string_view CITYVIEW_RML =
    "<div class='cityview' aid='nav_scene' id='nav_scene' onclick='loadCityScene()'/>";
// Carries the same id as the city view, so one lookup serves for either; the class and the click
// handler differ.
inline constexpr std::string_view WORLDVIEW_RML =
    "<div class='worldview' aid='nav_scene' id='nav_scene' onclick='loadWorldScene()'/>";
inline constexpr std::string_view QUEST_VIEW = "quests_root.rml";
inline constexpr std::optional<std::string_view> DVC_ITEM_STORE_VIEW;

inline Ref<rml::Document> CreateChatDocument(Ref<rml::Document> document) {
    return document;
}
inline void LoadQuestUI(const Ref<rml::Document>&) {}
inline void LoadStoreUI(const Ref<rml::Document>&) {}
inline void LoadDvcItemStore(const Ref<rml::Document>&) {}

struct QuestBadgeCounts {
    int completed = 0;
    /// Daily, alliance and VIP quests.
    int timed = 0;
};

QuestBadgeCounts GetQuestBadgeCounts();

} // namespace veldrane::NavigationBarVariant
