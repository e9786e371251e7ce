#pragma once

#include <functional>
#include <string>

namespace veldrane {

class Journey;

/// How the player hunts the lesson's beast: the hero alone, from the beast's menu, or an army that the beast's menu
/// sends through the march page.
enum class Hunt { Hero, Army };

/// Plays the sample's lesson on the world map as a new player would, from its first words in the lesson's own realm
/// to the real map: each of its popups is read and tapped, and `atBeat` hears each with a name to save a picture by.
/// Fails the test where the lesson goes otherwise; false then.
[[nodiscard]] bool playLessonWorld(Journey& journey, const std::function<void(const std::string& beat)>& atBeat = {},
                                   Hunt hunt = Hunt::Hero);
/// Plays the hunting grounds' lesson from its first words in the lesson's realm, where the finder turns up a beast
/// that the hero hunts, to the real map; as `playLessonWorld`.
[[nodiscard]] bool playHuntingGrounds(Journey& journey,
                                      const std::function<void(const std::string& beat)>& atBeat = {});
/// Goes back from the world map to the player's city by the navigation bar's button, as the player would after the
/// lesson; false when the city is not shown then.
[[nodiscard]] bool backToTheCity(Journey& journey);

} // namespace veldrane
