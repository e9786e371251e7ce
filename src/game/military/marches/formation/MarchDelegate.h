#pragma once

#include "base/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veldrane {

class FormationScene;
class Hero;
class WorldController;
class WorldMapTileData;

/// The one interface between the formation screen and the kind of march it prepares: which choices it offers, how the
/// chosen army is sent, and which scene the player goes back to. A delegate lives for one opening of the screen.
class MarchDelegate : public Object {
public:
    using Troops = std::map<std::string, int>;
    /// The rally time option for a rally start; for the others a callback for a failed request, which may be empty.
    struct Extra {
        Value rally_time_option;
        std::function<void()> error_callback;
    };

    explicit MarchDelegate(WorldController* controller);
    ~MarchDelegate() override;

    virtual bool isHeroEnabled() const { return false; }
    virtual bool preSelectHero() const { return false; }
    virtual bool canClaimWonder() const { return false; }
    /// Sends the march. The base sends nothing.
    virtual void formationSceneDidRequestMarch(FormationScene& scene, const std::string& preset_status_json,
                                               const Troops& troops, const std::vector<std::string>& monster_toggles,
                                               const std::vector<Ref<Hero>>& selected_heroes, const Extra& extra);
    /// The screen is being left: the base unloads it. Subclasses call the base first, then go back.
    virtual void formationSceneDidClose();
    void setSceneToBack(std::string name) { scene_to_back = std::move(name); }

    WorldController* controller = nullptr;
    std::string scene_to_back;
    bool attack_intended = false;
    std::string army_type;
    /// "rallystart", "rallyjoin" or a reinforcement's march type; empty for an ordinary march.
    std::string type;
    /// The target. Never null; without one an empty record.
    std::unique_ptr<WorldMapTileData> tile;
};

/// An ordinary march from the player's city to one world tile, sent through the world controller.
class DefaultMarchDelegate final : public MarchDelegate {
public:
    /// A tile record without an `id` gets its `tile_id` as `id`.
    DefaultMarchDelegate(WorldController* controller, WorldMapTileData target, std::string marchType);

    static bool useHeroForType(std::string_view marchType);
    static bool typeCanClaimWonder(std::string_view marchType);

    bool isHeroEnabled() const override { return useHeroForType(army_type); }
    bool canClaimWonder() const override { return typeCanClaimWonder(army_type); }
    void formationSceneDidRequestMarch(FormationScene& scene, const std::string& preset_status_json,
                                       const Troops& troops, const std::vector<std::string>& monster_toggles,
                                       const std::vector<Ref<Hero>>& selected_heroes, const Extra& extra) override;
    void formationSceneDidClose() override;
};

} // namespace veldrane
