#pragma once

#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <string>
#include <string_view>

namespace veldrane {

class LegacyPublicWorldController;

namespace scenegraph {
class Node;
} // namespace scenegraph

namespace WorldSceneUtils {

/// The live world's controller, made on first use.
LegacyPublicWorldController& GetPublicWorldController();

/// Where a prefab name plate keeps its text and the plate behind it, and how the text is drawn.
struct NameplateText {
    std::string_view background_node;
    std::string_view background;
    std::string_view text_node;
    Vector3f initial_text_size{1, 1, 1};
    double font_size = 16;
    ColorB tint{255, 255, 255, 255};
    ColorB initial_text_color{255, 255, 255, 255};
    /// The plate never gets narrower than this share of its drawn width.
    double minimum_length_scale = 1;
};

/// Writes the text into the name plate and widens the plate behind it to the right to fit, tinted. Returns how much
/// wider than drawn the plate became (negative when narrower), for the caller to centre the plate again; 0 when the
/// prefab lacks either node.
double UpdatePrefabNameplateText(scenegraph::Node& nameplate, const NameplateText& how, const std::string& text);

} // namespace WorldSceneUtils

} // namespace veldrane
