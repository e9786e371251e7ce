#pragma once

#include "base/Value.h"
#include "base/math/Rect.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/world/TileLocation.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

class WorldScene;

/// The world scene's heads-up page: the coordinates of the place in view, the player's marches, and the way back to
/// the player's city.
class WorldSceneHud final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "world_scene_hud.rml";

    /// Opened over the scene with the player's marches and place as the scene begins; empty when the document cannot
    /// be loaded.
    static Ref<WorldSceneHud> Load(WorldScene& scene, const std::map<std::string, Value>& activeArmies,
                                   const TileLocation& playerCoords);

    bool hasImpl() const { return !isClosed(); }
    void updateMarches();
    void unloadMarches();
    void updateComponents(const TileLocation& at);
    void tryCloseSearchPanel() {}
    /// Where the page's panels and buttons lie over the map, in the pixels of documents.
    std::vector<RectF> coveredAreas() const;

protected:
    void onLoad() override;

private:
    void showMarches(const std::map<std::string, Value>& marches);

    Weak<WorldScene> _scene;
};

} // namespace veldrane
