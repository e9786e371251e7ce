#pragma once

#include "base/math/Color.h"
#include "framework/data/Fields.h"
#include "game/military/marches/WorldMapArmyGlobals.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
class Layer;
class SpriteNode;
class TextNode;
enum class PlayMode;
} // namespace scenegraph

class MarchObjectFactory;
class MarchSceneObject;
class WorldMapArmy;

/// The close-zoom drawing of one march: its troops on the line, the hero who rides with some kinds of march, the
/// companion heroes of a march of several, and the info panel that the march's radial menu shows.
class MarchArmy final : public Object {
public:
    struct Asset {
        std::string asset;
        std::optional<std::string> animation;
    };

    /// The march types whose troops carry a hero in a slot, and the type whose look that hero takes.
    static std::optional<std::string_view> EMBEDDED_HERO(std::string_view marchType);
    static constexpr std::string_view HERO_SLOT_NAME = "hero_slot";
    /// The field of a hero's asset record that names its animation for that action.
    static std::optional<std::string_view> HeroAnimMap(std::optional<WorldMapArmyGlobals::AnimationActions> action);

    struct InfoAnimMap {
        static constexpr std::string_view DEFAULT = "ContainerDefault";
        static constexpr std::string_view MULTILINE_MODE = "TwoRowMode";
        static constexpr std::string_view SHOW = "ShowMenu";
        static constexpr std::string_view HIDE = "HideMenu";
    };
    struct InfoPrefabMap {
        static constexpr std::string_view ASSET = "tile_info.qdpf";
        static constexpr std::string_view INFO_ROOT = "tileinfo";
        static constexpr std::string_view TITLE_NODE = "tile_info_first_row_text";
        static constexpr std::string_view PROGRESS_NODE = "tile_info_second_row_text";
        static constexpr std::string_view LEVEL_NODE = "level";
    };

    /// The troops' asset and animation; nothing without an asset.
    static std::optional<Asset> GetAnimationName(const WorldMapArmy& army);
    static std::optional<Asset> GetHeroAssetFromModel(const Fields& march, std::string_view heroMarchType);
    static std::optional<Asset> GetHeroAsset(const WorldMapArmy& army, std::string_view heroMarchType);

    /// Stays empty when no asset can be chosen for the march.
    MarchArmy(std::string nodeName, WorldMapArmy& army);

    const std::optional<std::string>& getCurrentAnimation() const { return current_anim; }
    const std::string& getCurrentAsset() const { return current_asset; }
    void addToLayer(scenegraph::Layer& layer);
    void playAnimation(const std::string& name);
    /// About the vertical axis, in radians.
    void setDirection(double heading);
    bool getRadialMenuRoot() const { return false; }

    void showInfoNode();
    void hideInfoNode();
    /// Keeps the shown panel at the troops' place for it as the march moves.
    void keepInfoInPlace();
    void updateInfoTile(const std::string& title, const ColorB& color);
    void updateInfoProgress(const std::string& text);
    /// In degrees.
    double getRotationOffset() const;

    void updateHeroSlot();
    void updateMultiHeroSlots();
    void playDrivenKey(std::string_view name, scenegraph::PlayMode mode);
    void stopDrivenKey(std::string_view name);
    void playSequence(std::string_view name);
    /// Hands every object back; a second call does nothing.
    void free();

    bool isEmpty() const { return !obj; }
    const Ref<scenegraph::SpriteNode>& node() const { return army_node; }
    const Ref<MarchSceneObject>& troops() const { return obj; }
    const Ref<MarchSceneObject>& hero() const { return hero_obj; }
    const std::optional<std::vector<Ref<MarchSceneObject>>>& companions() const { return multi_heroes_obj; }
    const Ref<MarchSceneObject>& info() const { return info_obj; }
    bool isPrefab() const { return is_prefab; }

private:
    void ensureInfo();
    /// The troops' place for the panel, once their prefab has loaded.
    Ref<scenegraph::Node> infoHolder() const;
    void liftInfo();
    void lowerInfo();
    static void playSequenceOn(const Ref<scenegraph::Node>& node, std::string_view name,
                               const std::vector<std::pair<std::string, Ref<scenegraph::Node>>>& targets);

    Weak<WorldMapArmy> army;
    Weak<MarchObjectFactory> factory;
    Ref<MarchSceneObject> obj;
    Ref<scenegraph::SpriteNode> army_node;
    std::string current_asset;
    std::optional<std::string> current_anim;
    bool is_prefab = false;
    Ref<MarchSceneObject> hero_obj;
    std::optional<std::vector<Ref<MarchSceneObject>>> multi_heroes_obj;
    Ref<MarchSceneObject> info_obj;
    Ref<scenegraph::Node> info_node;
    /// Holds the panel in the map's menu layer while it shows, so that it stands over the labels of the tiles around
    /// the march, which the troops walk under.
    Ref<scenegraph::Node> info_lift;
    Ref<scenegraph::TextNode> info_progress;
};

/// This deployment's choices for the drawing of marches.
namespace MarchArmyVariant {

inline constexpr bool IsMarchLineInteractable = false;
inline constexpr bool IsTextNodeVisible = true;

void InitializeMarchArmy(MarchArmy& march);
void UpdateHeroAnimation(MarchArmy& march);
/// Opens the march-info popup, unless everything is hidden.
void ShowMarchInfo(WorldMapArmy& army);
std::optional<std::string> GetMarchPrefab(const std::optional<std::string>& baseModel, const WorldMapArmy& army);

} // namespace MarchArmyVariant

} // namespace veldrane
