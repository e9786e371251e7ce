/*
 * Drives the scene-graph pieces of one prefab slot, either as a tree node or as a bare corner
 * between lines. The base constructor looks the pieces up by name and hides all lines; update then
 * sets frame, lock, title and progress from the view model. Pieces that the prefab lacks stay
 * null, and setShown and setPieceText pass over them. Pointer loads and the rotating progress text
 * outlive the call that starts them, so discard has to end both when a node is dropped.
 */
#include "game/progression/skilltree/SkillTreeNode.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/ui/widgets/text/RotatingText.h"
#include "game/progression/model/NodeViewModel.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane {

namespace {

/// The piece itself when it is a sprite, else the first sprite below it.
Ref<scenegraph::SpriteNode> firstSpriteNode(const Ref<scenegraph::Node>& piece) {
    if (!piece)
        return {};
    // A sprite node that holds no sprite does not end the search, which goes on depth first among
    // its children.
    if (const auto sprite = piece.as<scenegraph::SpriteNode>(); sprite && sprite->getSprite())
        return sprite;
    for (const Ref<scenegraph::Node>& child : piece->getChildren()) {
        if (const auto found = firstSpriteNode(child))
            return found;
    }
    return {};
}

Ref<scenegraph::TextNode> firstTextNode(const Ref<scenegraph::Node>& piece) {
    if (!piece)
        return {};
    if (const auto text = piece.as<scenegraph::TextNode>())
        return text;
    for (const Ref<scenegraph::Node>& child : piece->getChildren()) {
        if (const auto found = firstTextNode(child))
            return found;
    }
    return {};
}

void setShown(const Ref<scenegraph::Node>& piece, bool shown) {
    if (piece)
        piece->setVisible(shown);
}

void setPieceText(const Ref<scenegraph::Node>& piece, const std::string& text) {
    if (const auto node = firstTextNode(piece))
        node->setText(text);
}

// The size is measured before any texture changes, so that retexture can put it back. A piece
// without a sprite leaves both values empty, and retexture then does nothing.
void takeSprite(const Ref<scenegraph::Node>& piece, Ref<scenegraph::Sprite>& sprite, std::optional<SizeF>& size) {
    const auto node = firstSpriteNode(piece);
    sprite = node ? node->getSprite() : nullptr;
    size = sprite ? std::optional(sprite->getDimensions()) : std::nullopt;
}

} // namespace

SkillTreeNodeBase::SkillTreeNodeBase(Ref<scenegraph::Node> slot, std::string tag, Ref<NodeViewModel> view_model)
    : prefabNode(std::move(slot)), tag(std::move(tag)), nodeViewModel(std::move(view_model)) {
    // Used by isTouched for hit tests; a slot without children leaves it null, and the slot itself
    // is tested instead.
    if (const auto children = prefabNode->getChildren(); !children.empty())
        prefabComponent = children.front()->getPrefabComponent();
    prefabNode->setVisible(true);
    discoverNodes();
    // Lines appear only later, when a SkillTreeEdge is made and calls toggleEdge on its owner.
    hideAllEdges();
}

SkillTreeNodeBase::~SkillTreeNodeBase() {
    // Covers a node released without discard; after discard nothing is pending and this has no
    // effect.
    cancelPointerLoad();
}

void SkillTreeNodeBase::discoverNodes() {
    const auto find = [this](std::string_view name) { return prefabNode->findNamedSubNode(name); };
    imageNode = find("icon");
    frameImgNode = find("frame");
    abilityImgNode = find("frame_ability");
    progressTextNode = find("progression_text");
    nameTextNode = find("node_name");
    lockNode = find("lock2_icon_Image1");
    leftConnector = find("horiz_l");
    rightConnector = find("horiz_r");
    bottomConnector = find("vertical");
    shortBottomConnector = find("vertical_short");
    progressBg = find("container_research_counter");
    handAnchor = find("hand_position");
    leftOn = find("horizontal_l_on");
    rightOn = find("horizontal_r_on");
    bottomOn = find("vertical_on");
    shortBottomOn = find("vertical_short_on");
    // These calls read the pieces found above, so they must come after them.
    takeSprite(imageNode, imageSprite, imageSpriteScale);
    takeSprite(frameImgNode, frameSprite, frameSpriteScale);
    takeSprite(progressBg, progressBgSprite, progressBgSpriteScale);
    takeSprite(abilityImgNode, abilitySprite, abilitySpriteScale);
}

void SkillTreeNodeBase::updateViewModel(const Ref<NodeViewModel>& view_model) {
    // A null model leaves the node with the one it has.
    if (!view_model)
        return;
    nodeViewModel = view_model;
    update();
    // A model without an image keeps the texture shown so far.
    if (const auto image = view_model->getImage())
        setImage(*image);
}

void SkillTreeNodeBase::addPointer(bool from_left_side) {
    if (!handAnchor)
        return;
    // Only a pointer still loading is dropped here; one already attached stays until
    // removePointer.
    cancelPointerLoad();
    // The anchor may be gone when the prefab arrives. The callback then finds no parent and leaves
    // the prefab unattached.
    const Weak<scenegraph::Node> anchor = handAnchor;
    const int request = PrefabLoader::LoadPrefab(guard([this, anchor, from_left_side](const LoadedPrefab& loaded) {
                                                     _pointerLoad.reset();
                                                     const Ref<scenegraph::Node> parent = anchor.lock();
                                                     if (!loaded.node || !parent)
                                                         return;
                                                     if (from_left_side && loaded.node->getPrefabComponent())
                                                         loaded.node->getPrefabComponent()->setDrivenKey("right", 0);
                                                     parent->addChild(loaded.node);
                                                 }),
                                                 std::string(kHandPrefab));
    _pointerLoad = PointerLoad{request};
}

void SkillTreeNodeBase::removePointer() {
    // A pointer still on its way would otherwise arrive after this and stay.
    cancelPointerLoad();
    // Takes away everything below the anchor, so nothing that should last may be attached there.
    if (handAnchor)
        handAnchor->removeAllChildren();
}

void SkillTreeNodeBase::cancelPointerLoad() {
    // The request is forgotten as it is read, so each one is cancelled at most once and repeated
    // calls do nothing.
    if (const auto pending = std::exchange(_pointerLoad, std::nullopt))
        PrefabLoader::CancelPrefabLoad(kHandPrefab, pending->requestId);
}

void SkillTreeNodeBase::setProgress(const std::string& text) {
    setShown(progressBg, true);
    setShown(progressTextNode, true);
    setPieceText(progressTextNode, text);
}

void SkillTreeNodeBase::hideProgress() {
    setShown(progressBg, false);
    setShown(progressTextNode, false);
}

std::string SkillTreeNodeBase::getProgressText(int current, int maximum) {
    return NumberFormatter::localize(current) + "/" + NumberFormatter::localize(maximum);
}

void SkillTreeNodeBase::setText(const std::string& text) {
    // An empty title leaves the former text in place and does not clear it.
    if (text.empty() || !nameTextNode)
        return;
    nameTextNode->setVisible(true);
    setPieceText(nameTextNode, text);
}

void SkillTreeNodeBase::retexture(const Ref<scenegraph::Node>& piece, const Ref<scenegraph::Sprite>& sprite,
                                  const std::optional<SizeF>& size, const std::string& texture) {
    // takeSprite finds a sprite only inside its piece, so this one check covers the piece as well.
    if (!sprite)
        return;
    piece->setVisible(true);
    sprite->setTexture(texture);
    // Restores the size measured in the prefab, so that it does not depend on the new texture.
    if (size)
        sprite->setDimensions(*size);
}

void SkillTreeNodeBase::setImage(const std::string& texture) {
    retexture(imageNode, imageSprite, imageSpriteScale, texture);
}

void SkillTreeNodeBase::setFrame(const std::string& texture) {
    retexture(frameImgNode, frameSprite, frameSpriteScale, texture);
}

void SkillTreeNodeBase::toggleLock(bool show) {
    setShown(lockNode, show);
}

void SkillTreeNodeBase::toggleEdge(EDGES kind) {
    switch (kind) {
    case EDGES::LEFT: return setShown(leftConnector, true);
    case EDGES::RIGHT: return setShown(rightConnector, true);
    case EDGES::BOTTOM: return setShown(bottomConnector, true);
    // A slot without a short piece draws the short line with the long one; highlightEdge makes the
    // same choice, so that it hides the piece shown here.
    case EDGES::BOTTOM_SHORT: return setShown(shortBottomConnector ? shortBottomConnector : bottomConnector, true);
    }
}

void SkillTreeNodeBase::highlightEdge(EDGES kind, bool turn_off) {
    // On a connector this also switches the corner from which the line starts.
    toggle(!turn_off);
    // Of the lit and unlit pieces one is shown and the other hidden, so they never overlap.
    const auto swap = [turn_off](const Ref<scenegraph::Node>& lit, const Ref<scenegraph::Node>& unlit) {
        setShown(lit, !turn_off);
        setShown(unlit, turn_off);
    };
    switch (kind) {
    case EDGES::LEFT: return swap(leftOn, leftConnector);
    case EDGES::RIGHT: return swap(rightOn, rightConnector);
    case EDGES::BOTTOM: return swap(bottomOn, bottomConnector);
    case EDGES::BOTTOM_SHORT:
        // Without a short lit piece the unlit line stays visible; hiding it would leave a gap in
        // the path.
        if (shortBottomOn)
            swap(shortBottomOn, shortBottomConnector ? shortBottomConnector : bottomConnector);
        return;
    }
}

bool SkillTreeNodeBase::isTouched(const scenegraph::Camera& camera, PointF position) const {
    const PointF point = ZRGraphics::deviceToWindow(position);
    if (prefabComponent)
        return prefabComponent->hitTest(point);
    return prefabNode->hitTest(camera, point);
}

void SkillTreeNodeBase::hideAllEdges() {
    for (const auto& piece : {leftConnector, rightConnector, bottomConnector, shortBottomConnector})
        setShown(piece, false);
    turnOffAllEdges();
}

void SkillTreeNodeBase::turnOffAllEdges() {
    for (const auto& piece : {leftOn, rightOn, bottomOn, shortBottomOn})
        setShown(piece, false);
}

void SkillTreeNodeBase::discard() {
    cancelPointerLoad();
}

// The tag is the node's grid key, so "7,3" gives row 7, column 3. A tag without two numbers gives
// none, and then visitNode ends at once and zoomToUid does not scroll.
std::optional<std::pair<int, int>> SkillTreeNodeBase::gridPosition() const {
    const auto comma = tag.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    const std::optional<int> row = Value(std::string_view(tag).substr(0, comma)).optionalInteger();
    const std::optional<int> column = Value(std::string_view(tag).substr(comma + 1)).optionalInteger();
    if (!row || !column)
        return std::nullopt;
    return std::pair(*row, *column);
}

SkillTreeNode::SkillTreeNode(Ref<scenegraph::Node> slot, std::string tag, Ref<NodeViewModel> view_model)
    : SkillTreeNodeBase(std::move(slot), std::move(tag), std::move(view_model)) {}

void SkillTreeNode::init() {
    // Only logged: update does nothing without a model, and isLocked then answers true, so edge
    // passes skip the node.
    if (!nodeViewModel)
        log::critical("NodeViewModel is missing");
    SkillTreeNodeBase::init();
}

void SkillTreeNode::update() {
    const Ref<NodeViewModel> view_model = nodeViewModel;
    if (!view_model)
        return;
    const int level = view_model->getLevel();
    const int maximum = view_model->getMaxLevel();
    const bool locked = view_model->isLocked();
    if (locked) {
        hideProgress();
        // A text still rotating would call setProgress, which shows the counter again.
        stopRotatingText();
    } else {
        setProgressText(level, maximum);
    }
    // Locked outranks maxed. An open node at level 5 of 5 gets "frame_max.png", at 3 of 5
    // "frame.png".
    setFrame(locked ? "frame_locked.png" : level == maximum ? "frame_max.png" : "frame.png");
    toggleLock(locked);
    setText(Localizator::Localize(view_model->getTitle()));
}

bool SkillTreeNode::isLocked() const {
    return !nodeViewModel || nodeViewModel->isLocked();
}

// A node without a model is not maxed, yet it counts as locked, so processAllEdges never picks it
// as a zoom target.
bool SkillTreeNode::isMaxedOut() const {
    return nodeViewModel && nodeViewModel->isMaxed();
}

void SkillTreeNode::setProgressText(int level, int maximum) {
    if (progressBgSprite) {
        progressBg->setVisible(true);
        retexture(progressBg, progressBgSprite, progressBgSpriteScale,
                  level == maximum ? "container_research_counter_max.png" : "container_research_counter.png");
    }
    // The earlier text goes first, or two of them would write to the same piece. It also has to go
    // when the upgrade is over and the plain level text is set below.
    stopRotatingText();
    const std::optional<double> ends = nodeViewModel ? nodeViewModel->completion_time : std::nullopt;
    // While an upgrade runs, the text shows the time left for four cycles, then the level for one.
    // Once the time has passed, canShow turns false and only the level remains. With no end time,
    // or one in the past, the level is set directly.
    if (ends && *ends > serverTime() && !isMaxedOut()) {
        const double completion = *ends;
        // The node owns the rotating text, so a strong reference in its callback would form a
        // cycle and neither would be freed.
        const Weak<SkillTreeNode> self(this);
        rotatingText = make<RotatingText>(
            std::vector<RotatingTextConfig>{
                {.getText = [completion] { return TimeFormatter::HumanFormat(completion - serverTime(), 2); },
                 .canShow = [completion] { return completion > serverTime(); },
                 .cycles = 4},
                {.getText = [level, maximum] { return getProgressText(level, maximum); }, .cycles = 1}},
            [self](const std::string& text) {
                if (const Ref<SkillTreeNode> node = self.lock())
                    node->setProgress(text);
            });
        return;
    }
    setProgress(getProgressText(level, maximum));
}

void SkillTreeNode::stopRotatingText() {
    // The member is emptied before destroy is called, so a second call finds nothing to stop.
    if (const Ref<RotatingText> running = std::exchange(rotatingText, nullptr))
        running->destroy();
}

void SkillTreeNode::discard() {
    stopRotatingText();
    SkillTreeNodeBase::discard();
}

// The null view model makes refreshNodes pass over connectors; edges alone switch them.
SkillTreeConnector::SkillTreeConnector(Ref<scenegraph::Node> slot, std::string tag)
    : SkillTreeNodeBase(std::move(slot), std::move(tag), nullptr) {}

void SkillTreeConnector::init() {
    SkillTreeNodeBase::init();
    // A slot that an earlier tree used for a node would show its node's pieces around the corner.
    for (const auto& piece : {imageNode, frameImgNode, abilityImgNode, nameTextNode, progressBg, progressTextNode})
        setShown(piece, false);
    // Both corners must be found before toggle is called, since it passes over null pieces.
    enabledImage = prefabNode->findNamedSubNode("r_corner_enabled_Image1");
    disabledImage = prefabNode->findNamedSubNode("r_corner_disabled_Image1");
    // A corner starts unlit, like the lines that meet there, until a lit path runs through it.
    toggle(false);
    toggleLock(false);
}

// One of the two corners is shown at a time. Edges call this for the connector they start from
// through highlightEdge, and for the one they end at through highlightEdgePath and resetAllEdges.
void SkillTreeConnector::toggle(bool enable) {
    setShown(enabledImage, enable);
    setShown(disabledImage, !enable);
}

} // namespace veldrane
