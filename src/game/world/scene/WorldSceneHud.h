#pragma once

#include "framework/ui/documents/DocumentController.h"
#include "game/world/TileLocation.h"

namespace veldrane {

class WorldScene;

/// The world scene's heads-up page: the coordinates of the place in view, the player's marches, and the way back to
/// the player's city.
class WorldSceneHud final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "world_scene_hud.rml";

    /// Opened over the scene; empty when the document cannot be loaded.
    static Ref<WorldSceneHud> Load(WorldScene& scene);

    bool hasImpl() const { return !isClosed(); }
    void updateMarches();
    void unloadMarches();
    void updateComponents(const TileLocation& at);
    void tryCloseSearchPanel() {}

protected:
    void onLoad() override;

private:
    Weak<WorldScene> _scene;
};

} // namespace veldrane
