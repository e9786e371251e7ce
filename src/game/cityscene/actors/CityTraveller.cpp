/*
 * Sends a figure on one trip along a path. The constructor finds the kind in a constant table,
 * starts the mover and builds the figure, with a label if asked. updateDirection then picks the
 * animation for the present direction, or marks the trip as finished; taking the traveller away is
 * left to whoever reads isFinished. The label is a node of its own that follows the same mover, so
 * it can lie in a different layer from the figure.
 */
#include "game/cityscene/actors/CityTraveller.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/math/ColorUtils.h"
#include "framework/render/sprites/SpriteUtils.h"
#include "game/app/GameUtils.h"

#include <algorithm>

namespace veldrane {

using namespace scenegraph;

// One row of the constant table. The rows live as long as the program, so a traveller can keep a
// plain pointer to its own.
struct CityTraveller::Kind {
    std::string_view name;
    std::string_view up;
    /// Only the kinds that come back have it.
    std::string_view down = {};
    bool hasClothing = false;
    double speed;
    double framesPerSecond;
    int lastStartFrame = 0;
};

namespace {

// clang-format off
constexpr CityTraveller::Kind TRAVELER_TYPES[] = {
    {.name = "Scout", .up = "world_scout_march_nw.xml", .down = "world_scout_march_sw.xml",
     .speed = 100, .framesPerSecond = 20},
    {.name = "Trade", .up = "world_trade_march_nw.xml", .down = "world_trade_march_sw.xml",
     .speed = 10, .framesPerSecond = 12},
    {.name = "March", .up = "city_soldier_march_nw.xml", .hasClothing = true,
     .speed = 25, .framesPerSecond = 26, .lastStartFrame = 10},
    {.name = "Hero", .up = "world_hero_male_released_nw.xml", .speed = 12, .framesPerSecond = 20},
};
// clang-format on

constexpr double kLabelSortOrder = 1000;
// The width counts bytes, not letters: a text of 5 bytes gets a backing of 40 by 14, and 5 letters
// of two bytes each get 80 by 14.
constexpr SizeF kLabelBackingPerByte{8, 14};

} // namespace

CityTraveller::CityTraveller(const Ref<const Path>& path, std::string_view kind, const Vector3f& offset,
                             double sortOrder, std::optional<std::string_view> label)
    : PathWalker(path, static_cast<int>(path->nodes.size())), _offset(offset) {
    const Kind* found = std::ranges::find(TRAVELER_TYPES, kind, &Kind::name);
    // For an unknown kind, _kind and _figure stay null and the mover is not started here.
    if (found == std::end(TRAVELER_TYPES)) {
        log::info("No march requested for type %s", kind);
        return;
    }
    _kind = found;
    _node->setSortOrder(sortOrder);
    _mover->start(_kind->speed);
    createFigure();
    if (label)
        createLabel(*label);
}

void CityTraveller::createFigure() {
    // The frame varies only for kinds with a lastStartFrame above 0. Marching soldiers begin
    // anywhere from 0 to 10, so a column does not step in unison; the others begin at 0.
    _startFrame = Random::GetInstance().integer(0, _kind->lastStartFrame);
    _figure = make<DressedFigure>(_kind->framesPerSecond, _kind->hasClothing);
    _figure->addAnimation("up", _kind->up);
    if (!_kind->down.empty())
        _figure->addAnimation("down", _kind->down);
    _figure->play("up", _startFrame);
    _figure->setPosition(_offset);
    _node->addChild(_figure);
    updateColors();
}

void CityTraveller::createLabel(std::string_view text) {
    const Ref<TextNode> name = ZRTextNode::Create(Font::Get("FreeSans.otf", "x-small"), GameUtils::safeString(text),
                                                  gfx::TextAlign::Center, VerticalAlign::Top);
    name->setScale({0.7, 0.7, 1});
    name->setPosition({0, 50, 0});
    // Puts the text above its backing, which keeps the default order.
    name->setSortOrder(1);

    const auto backing = make<Sprite>();
    backing->setTint({0, 0, 0, 200});
    backing->setDimensions({kLabelBackingPerByte.w * static_cast<double>(text.size()), kLabelBackingPerByte.h});
    const auto backingNode = make<SpriteNode>(backing);
    backingNode->setPosition({0, 40, 0});

    _textNode = make<Node>();
    _textNode->setSortOrder(kLabelSortOrder);
    _textNode->addChild(backingNode);
    _textNode->addChild(name);
    // Needed because the label does not hang on _node, and so would not move with the figure by
    // itself.
    _textNode->follow(_mover);
}

void CityTraveller::addToLayer(Node& layer, Node* textLayer) const {
    PathWalker::addToLayer(layer);
    if (textLayer && _textNode)
        textLayer->addChild(_textNode);
}

// Needs the same text layer that addToLayer was given; without it the label stays behind there.
void CityTraveller::removeFromLayer(Node& layer, Node* textLayer) const {
    PathWalker::removeFromLayer(layer);
    if (textLayer && _textNode)
        textLayer->removeChild(_textNode);
}

void CityTraveller::setColor(const ColorB& color) {
    _clothingColor = color;
    updateColors();
}

void CityTraveller::updateColors() {
    if (_figure)
        _figure->setTints(_baseColor, ColorUtils::blendColorB(_clothingColor, _baseColor));
}

double CityTraveller::depthAt(double y) const {
    // The figure is drawn _offset away from its node, so the depth is taken where it appears. With
    // the node at 100 and an offset of -20, that is at 80.
    return PathWalker::depthAt(y + _offset.y);
}

void CityTraveller::updateDirection() {
    // The figure is made only after _kind is set, so this check covers the uses of _kind below as
    // well.
    if (!_figure)
        return;
    // Level movement, with y at 0, counts as going down.
    const bool goesUp = _mover->getVelocity().y > 0;
    // The trip ends at a turn for which the kind has no further use. A scout goes up, comes down,
    // and is finished when it turns up again; a marching soldier has no way down and is finished
    // at the first turn downwards.
    if (goesUp ? _figure->body->getActiveAnimation() == "down" : _kind->down.empty()) {
        _finished = true;
        return;
    }
    _figure->play(goesUp ? "up" : "down", _startFrame);
    _figure->setFlipped(!goesUp);
}

void CityTraveller::unload() {
    _figure.reset();
    _textNode.reset();
    PathWalker::unload();
}

} // namespace veldrane
