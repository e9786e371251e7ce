#pragma once

#include "base/math/Size.h"
#include "base/math/Vector.h"
#include "framework/render/prefabs/PrefabLoader.h"

#include <optional>
#include <string>

namespace veldrane {

class NodeViewModel;
class RotatingText;

namespace scenegraph {
class Camera;
class Node;
class PrefabComponent;
class Sprite;
class TextNode;
} // namespace scenegraph

/// One slot of a tree prefab and the named pieces inside it: image, frame, title, level counter, lock, the anchor of
/// the hand pointer and the line pieces that leave it. It makes no sprites of its own; it only shows, hides and
/// re-textures the pieces, each of which the slot may lack.
class SkillTreeNodeBase : public Object {
public:
    /// The kinds of line piece.
    enum class EDGES { LEFT, RIGHT, BOTTOM, BOTTOM_SHORT };

    static constexpr std::string_view kHandPrefab = "research_tree_node_handpoint.qdpf";

    SkillTreeNodeBase(Ref<scenegraph::Node> slot, std::string tag, Ref<NodeViewModel> view_model);
    ~SkillTreeNodeBase() override;

    /// Nothing without a view model.
    void updateViewModel(const Ref<NodeViewModel>& view_model);
    virtual void update() {}
    /// Points from the left side when asked.
    void addPointer(bool from_left_side = false);
    void removePointer();
    void setProgress(const std::string& text);
    void hideProgress();
    static std::string getProgressText(int current, int maximum);
    /// An empty text changes nothing.
    void setText(const std::string& text);
    void setImage(const std::string& texture);
    void setFrame(const std::string& texture);
    void toggleLock(bool show);
    /// Lights or darkens a connector's corner; nothing on other slots.
    virtual void toggle(bool /*enable*/) {}
    /// Shows the unlit piece of that kind.
    void toggleEdge(EDGES kind);
    void highlightEdge(EDGES kind, bool turn_off = false);
    /// `position` is in device coordinates.
    virtual bool isTouched(const scenegraph::Camera& camera, PointF position) const;
    virtual bool isLocked() const { return false; }
    virtual bool isConnectorNode() const { return true; }
    void hideAllEdges();
    void turnOffAllEdges();
    void discoverNodes();
    /// Lets go of what the node runs; the next tree load does this to the nodes it discards.
    virtual void discard();

    /// Row and column of the grid key; none for a key that is not two whole numbers.
    std::optional<std::pair<int, int>> gridPosition() const;
    const Ref<NodeViewModel>& getViewModel() const { return nodeViewModel; }

    Ref<scenegraph::Node> prefabNode;
    /// The grid key, such as "7,3".
    std::string tag;
    Ref<NodeViewModel> nodeViewModel;
    Ref<scenegraph::PrefabComponent> prefabComponent;

    Ref<scenegraph::Node> imageNode;
    Ref<scenegraph::Node> frameImgNode;
    Ref<scenegraph::Node> abilityImgNode;
    Ref<scenegraph::Node> progressTextNode;
    Ref<scenegraph::Node> nameTextNode;
    Ref<scenegraph::Node> lockNode;
    Ref<scenegraph::Node> leftConnector;
    Ref<scenegraph::Node> rightConnector;
    Ref<scenegraph::Node> bottomConnector;
    Ref<scenegraph::Node> shortBottomConnector;
    Ref<scenegraph::Node> progressBg;
    Ref<scenegraph::Node> handAnchor;
    Ref<scenegraph::Node> leftOn;
    Ref<scenegraph::Node> rightOn;
    Ref<scenegraph::Node> bottomOn;
    Ref<scenegraph::Node> shortBottomOn;

    /// The first sprite of each piece, with the size it had when the node was made, which every new texture takes.
    Ref<scenegraph::Sprite> imageSprite;
    std::optional<SizeF> imageSpriteScale;
    Ref<scenegraph::Sprite> frameSprite;
    std::optional<SizeF> frameSpriteScale;
    Ref<scenegraph::Sprite> progressBgSprite;
    std::optional<SizeF> progressBgSpriteScale;
    Ref<scenegraph::Sprite> abilitySprite;
    std::optional<SizeF> abilitySpriteScale;

protected:
    /// Takes the view model given at construction, so that kinds show it through their own `update`.
    void init() override { updateViewModel(nodeViewModel); }
    /// Shows the texture on the piece's sprite at the piece's own size.
    static void retexture(const Ref<scenegraph::Node>& piece, const Ref<scenegraph::Sprite>& sprite,
                          const std::optional<SizeF>& size, const std::string& texture);

private:
    struct PointerLoad {
        int requestId = 0;
    };
    void cancelPointerLoad();

    std::optional<PointerLoad> _pointerLoad;
};

/// A slot that shows one research or skill from its node view model.
class SkillTreeNode : public SkillTreeNodeBase {
public:
    SkillTreeNode(Ref<scenegraph::Node> slot, std::string tag, Ref<NodeViewModel> view_model);

    void update() override;
    bool isLocked() const override;
    bool isConnectorNode() const override { return false; }
    bool isMaxedOut() const;
    void setProgressText(int level, int maximum);
    void discard() override;

    /// The remaining time of a running upgrade, in turn with the level; at most one.
    Ref<RotatingText> rotatingText;

protected:
    void init() override;
    void stopRotatingText();
};

/// A pass-through point, where a line turns or forks: it shows a lit or an unlit corner.
class SkillTreeConnector final : public SkillTreeNodeBase {
public:
    SkillTreeConnector(Ref<scenegraph::Node> slot, std::string tag);

    void toggle(bool enable) override;
    bool isTouched(const scenegraph::Camera& /*camera*/, PointF /*position*/) const override { return false; }
    bool isLocked() const override { return true; }

    Ref<scenegraph::Node> enabledImage;
    Ref<scenegraph::Node> disabledImage;

protected:
    void init() override;
};

} // namespace veldrane
