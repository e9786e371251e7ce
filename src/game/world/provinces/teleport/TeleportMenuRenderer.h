#pragma once

#include "framework/render/menu/PrefabRadialMenuRenderer.h"
#include "game/world/TileLocation.h"

#include <optional>

namespace veldrane {

class FavorItem;
class SceneObject;

/// The menu over a world tile that teleports the city there: a pale city on a placement marker, and two buttons.
/// Confirming sends the teleport with an owned item, or buys one in the same request.
class TeleportMenuRenderer final : public PrefabRadialMenuRenderer {
public:
    static constexpr double MENU_SCALE = 0.5;
    static constexpr double PLACEMENT_TILE_SCALE = 0.6;
    /// The world map's zoom level by which the hit test divides.
    static constexpr double ZOOM_DIVISOR = 6;
    static constexpr std::string_view kBeginnerTeleportUid = "pi_new_epic_teleport";

    /// What confirming sends; absent when the player can neither use nor buy a teleport.
    struct Placement {
        TileLocation tile;
        int item_id = 0;
        std::string item_uid;
        bool buy = false;
        int mode = 1;
        std::string status = "in";
    };

    /// With an item the menu teleports with that one; without, with the first general teleport held, or one bought.
    TeleportMenuRenderer(const TileLocation& tile, Ref<scenegraph::Node> parent, const FavorItem* item = nullptr);

    /// Makes the menu over that tile of the world map, as its one open radial menu.
    static void OpenAt(const TileLocation& tile, const FavorItem* item = nullptr);

    void setData(const TileLocation& tile, const FavorItem& item, bool buy);
    const std::optional<Placement>& data() const { return _data; }
    bool isBeginnerTeleportToDifferentProvince() const;
    /// The checks before the teleport, then the teleport.
    void onTeleport(std::function<void()> completion);
    void teleport(std::function<void()> completion);
    std::string getTeleportCommand() const;
    /// Runs what the confirm button does.
    void confirm() const;

    /// The menu made itself when it was made.
    void open(const Vector3f& = {}, Callback = {}) override {}
    void close(Callback callback = {}, bool skip = false) override;
    void onCursorPress(const input::Cursor& cursor) override;

private:
    struct ButtonSettings {
        std::string label;
        std::string icon;
        std::string cost;
        bool cannotPay = false;
    };

    void setupPlacementMode(const TileLocation& tile, const FavorItem* item);
    void loadPlacementModeButtons(const ButtonSettings& confirmSettings, const ButtonSettings& cancelSettings);
    void fillButtons(const Ref<scenegraph::Node>& prefab, const ButtonSettings& confirmSettings,
                     const ButtonSettings& cancelSettings);

    TileLocation _tile;
    const FavorItem* _item = nullptr;
    std::optional<Placement> _data;
    std::function<void()> on_confirm;
    Ref<scenegraph::Node> confirm_btn;
    Ref<scenegraph::Node> cancel_btn;
    double confirm_btn_width = 0;
    double confirm_btn_height = 0;
    double cancel_btn_width = 0;
    double cancel_btn_height = 0;
    Ref<SceneObject> placement_city_obj;
    Ref<SceneObject> placement_tile_obj;
    Ref<scenegraph::Node> placement_city_node;
    /// The node that OpenAt hung the menu on, which goes with it.
    Weak<scenegraph::Node> _anchor;
};

} // namespace veldrane
