#pragma once

#include "framework/scene/rtt/PrefabRTTScene.h"

/// Fills an element made from the component "c_image_xml" with a plain image, a composite sprite or a prefab.
namespace veldrane::ImageXMLUtil {

struct Options {
    struct Override {
        std::optional<double> csprite_width, csprite_height, csprite_y;
    };

    /// Shows an ".xml" name as a plain image too.
    bool skip_elem_comp = false;
    /// For a composite sprite.
    Override override;
    /// For a plain image: a map of attributes.
    Value attributes;
};

/// Both are empty unless a prefab is shown. The scene stays until `release` is called.
struct Rendering {
    std::function<void()> release;
    Ref<PrefabRTTScene> scene;
};

/// A mesh in `renderInfo` takes precedence over the image. With neither, nothing is shown.
Rendering SetImage(const Ref<rml::Element>& imageTemplate, std::string_view imageName, const Options& options = {},
                   const PrefabRTTOptions& renderInfo = {});
/// The name with ".qdpf" in place of its extension.
std::string AddPrefabExtension(std::string_view fileName);

} // namespace veldrane::ImageXMLUtil
