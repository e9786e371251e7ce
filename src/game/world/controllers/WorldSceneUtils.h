#pragma once

#include "base/Runtime.h"
#include "base/math/Color.h"
#include "base/math/Quaternion.h"
#include "base/math/Vector.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class LegacyPublicWorldController;

namespace scenegraph {
class Node;
} // namespace scenegraph

/// How this build turns prefabs on the map. A test may change it; the defaults are this build's.
struct WorldSceneUtilsVariant final : Singleton<WorldSceneUtilsVariant> {
    /// Two angles in degrees, about x and then y, that prefabs on the map are turned by; absent or empty in this
    /// build, where prefabs keep their own rotation.
    std::function<std::vector<double>()> GetPrefabRotation;
};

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

/// The build's turn of prefabs on the map, when it has one.
std::optional<Quaternion> PrefabRotation();

/// What a simple name plate prefab measured on its first fill: the drawn width of its plate and where its text sat.
/// One cache serves every plate of one delegate.
struct NameplateCache {
    bool measured = false;
    double plateWidth = 0;
    Vector3f textScale{1, 1, 1};
};

/// Writes the text into a name plate prefab ("top_text" over the plate "top_nameplate_bg" in "top_bg_container"),
/// tints the plate when a colour is given, widens it to the text, and lifts the plate by `yShift`. The text is drawn
/// at `textScale` of the node's own scale.
void UpdateSimpleNameplate(scenegraph::Node& nameplate, const std::string& text, std::optional<ColorB> background,
                           double scale, double yShift, double textScale, NameplateCache& cache);

/// Writes the text into the name plate and widens the plate behind it to the right to fit, tinted. Returns how much
/// wider than drawn the plate became (negative when narrower), for the caller to centre the plate again; 0 when the
/// prefab lacks either node.
double UpdatePrefabNameplateText(scenegraph::Node& nameplate, const NameplateText& how, const std::string& text);

} // namespace WorldSceneUtils

} // namespace veldrane
