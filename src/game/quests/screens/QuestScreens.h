#pragma once

/// The quest bar of the city, the story-quest and timed-quest pages, and the collect animation.
namespace veldrane::QuestScreens {

inline constexpr const char* kQuestBar = "recommended_quest_bar.rml";

void Register();

} // namespace veldrane::QuestScreens
