#pragma once

#include "base/math/Rect.h"
#include "framework/ui/documents/DocumentController.h"

#include <string_view>
#include <vector>

namespace veldrane {

class WorldSceneBase;

/// The bar over the world map: its top container, and in it the active hero's stamina for attacks on creatures.
/// Pages that need the space may hide the container; the scene shows it again as it ends.
class WorldBar final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "world_bar.rml";

    /// Opened over the scene; empty when the document cannot be loaded.
    static Ref<WorldBar> Load(WorldSceneBase& scene);

    void setStaminaBarVisibility(bool visible);
    void setTopContainerVisibility(bool visible);
    /// Where the bar lies over the map, in the pixels of documents.
    std::vector<RectF> coveredAreas() const;

protected:
    void onLoad() override;

private:
    void showStamina();
};

} // namespace veldrane
