#pragma once

#include "framework/data/StaticData.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

class WorldMapArmy;
class WorldMapTile;

/// One button of a radial menu on the world map.
class ActionDataDef final : public StaticRecord<ActionDataDef> {
public:
    /// Whose is the menu's target.
    struct Owner {
        static constexpr std::string_view NONE = "";
        static constexpr std::string_view SELF = "self";
        static constexpr std::string_view ALLY = "ally";
        static constexpr std::string_view ENEMY = "enemy";
    };
    struct Action {
        static constexpr std::string_view ATTACK = "Attack";
        static constexpr std::string_view INFO = "Info";
        static constexpr std::string_view SPEEDUP = "SpeedUp";
        static constexpr std::string_view LEGACY_MENU = "LegacyMenu";
        static constexpr std::string_view ENTER_CITY = "EnterCity";
        static constexpr std::string_view RALLY = "Rally";
        static constexpr std::string_view SCOUT = "Scout";
        static constexpr std::string_view REINFORCE = "Reinforce";
        static constexpr std::string_view BUFF_CITY = "BuffCity";
        static constexpr std::string_view ORIGIN = "Origin";
        static constexpr std::string_view RECALL = "Recall";
        static constexpr std::string_view DESTINATION = "Destination";
        static constexpr std::string_view TAP_GROUND = "Ground";
        static constexpr std::string_view LOCATE_TROOPS = "Locate";
    };

    std::string button_icon() const { return text("button_icon"_k); }
    /// A text key.
    std::string button_text() const { return text("button_text"_k); }
    std::string action() const { return text("action"_k); }
    /// Empty for every owner.
    std::string owner() const { return text("owner"_k); }
    /// "march" for the menu of a march, "line" for that of its line.
    std::string menu() const { return text("menu"_k); }
};

/// The radial menu of a march: smaller than a tile's, and while it is open the march's info panel shows its owner and
/// the time left of its leg.
class ArmyRadialMenuRenderer final : public MapRadialMenuRenderer {
public:
    static constexpr double MENU_SCALE = 0.3;

    ArmyRadialMenuRenderer(Ref<WorldMapArmy> army, std::vector<RadialMenuItem> items, Ref<scenegraph::Node> parent);

    double getScale() const override { return MENU_SCALE; }
    void close(Callback callback = {}, bool skip = false) override;

    /// The buttons of the march's menu, by whose march it is and what it may still do.
    static std::vector<RadialMenuItem> ItemsForArmy(const Ref<WorldMapArmy>& army);
    static void HandleArmyAction(std::string_view action, WorldMapArmy& army);
    static void HandleLineAction(std::string_view action, WorldMapArmy& army, const Ref<WorldMapTile>& tile);
    /// The time left of the current leg, as the panel shows it.
    static std::string RemainingText(const WorldMapArmy& army);

    const Ref<WorldMapArmy>& army() const { return _army; }

protected:
    void configureCoordinates(scenegraph::Node& menuNode) override;
    /// The march's info panel.
    std::vector<const scenegraph::Node*> shownBeside() const override;

private:
    void refreshProgress();

    Ref<WorldMapArmy> _army;
    Ref<ZRTimer> timer;
};

} // namespace veldrane
