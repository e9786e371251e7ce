#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veldrane {

namespace rml {
class Document;
}

/// How this game draws the tutorial's hand and arrow.
namespace TutorialVariant {

/// The hand's art and turn for each side of an element that it can stand on.
struct HandSide {
    std::string_view name;
    /// The side whose distance sets the hand off the element, and that the hand bobs along.
    std::string_view distanceProperty;
    /// The property that places the hand along the element's edge.
    std::string_view positionProperty;
    /// Added to `kHandRotation`.
    int rotation;
    bool flipHorizontal;
    bool flipVertical;
};

namespace HandConfig {
inline constexpr std::string_view IMAGE = "tut_arrow.png";
/// Degrees.
inline constexpr int ROTATION = -90;
inline constexpr std::array<HandSide, 4> SIDES = {{
    {"top", "bottom", "left", 270, true, false},
    {"bottom", "top", "left", 90, true, false},
    {"left", "right", "top", 180, false, false},
    {"right", "left", "top", 0, true, false},
}};
/// Where quest guidance puts the hand.
inline constexpr std::string_view DIRECTION = "left";
inline constexpr double POSITION_BASE_LOCATION = 0.1;
inline constexpr double POSITION_POSITION = -0.1;

/// Null for a side that is none of the four.
constexpr const HandSide* side(std::string_view name) {
    for (const HandSide& each : SIDES) {
        if (each.name == name)
            return &each;
    }
    return nullptr;
}
} // namespace HandConfig

/// Whether the arrow's image is mirrored left to right when it points that way.
namespace ArrowFlipConfig {
inline constexpr bool UP = false;
inline constexpr bool UP_RIGHT = false;
inline constexpr bool RIGHT = false;
inline constexpr bool DOWN_RIGHT = false;
inline constexpr bool DOWN = false;
inline constexpr bool DOWN_LEFT = true;
inline constexpr bool LEFT = true;
inline constexpr bool UP_LEFT = true;
} // namespace ArrowFlipConfig

} // namespace TutorialVariant

/// How a narrative episode shows in this game.
namespace NarrativeVariant {

/// The glow along the screen's edges while an episode shows, in the shape of the notification glow's arguments.
struct GlowConfig {
    int numFlickers;
    /// Seconds.
    double totalTime;
    std::optional<int> zIndexOverride;
    std::optional<bool> glowExtended;
};
inline constexpr GlowConfig notificationGlowConfig{100, 300, std::nullopt, std::nullopt};
/// The episode plays over the game as it stands, with no scenery of its own behind it.
inline constexpr bool NO_ENV_PREFAB = true;

} // namespace NarrativeVariant

/// The title banner of the first-time box documents.
namespace FteBoxVariant {

/// Shows the banner with the localised `popupHeader` of the document's data, or hides it when there is none. A
/// document without a banner is left as it is.
void setupText(rml::Document& document);

} // namespace FteBoxVariant

} // namespace veldrane
