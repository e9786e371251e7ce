#include "game/world/controllers/WorldSceneUtils.h"

#include "game/world/PublicWorldController.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <algorithm>

namespace veldrane::WorldSceneUtils {

namespace {

/// Room left and right of the text on its plate, in the plate's units.
constexpr double kTextPadding = 12;

} // namespace

LegacyPublicWorldController& GetPublicWorldController() {
    return LegacyPublicWorldController::GetInstance();
}

double UpdatePrefabNameplateText(scenegraph::Node& nameplate, const NameplateText& how, const std::string& text) {
    const Ref<scenegraph::Node> container = nameplate.findNamedSubNode(how.background_node);
    const Ref<scenegraph::TextNode> label = nameplate.findNamedSubNode(how.text_node).as<scenegraph::TextNode>();
    if (!container || !label)
        return 0;
    label->setText(text);
    label->setFont({}, how.font_size);
    label->setScale(how.initial_text_size);
    label->setColor(how.initial_text_color);
    const Ref<scenegraph::SpriteNode> plate = container->findNamedSubNode(how.background).as<scenegraph::SpriteNode>();
    const Ref<scenegraph::Sprite> art = plate ? plate->getSprite() : Ref<scenegraph::Sprite>();
    if (!plate || !art || art->getDimensions().w <= 0)
        return 0;
    plate->setColor(how.tint);
    const double drawn = art->getDimensions().w;
    const double needed = label->getTextSize().w * how.initial_text_size.x + 2 * kTextPadding;
    const double ratio = std::max(how.minimum_length_scale, needed / drawn);
    const double growth = drawn * (ratio - 1);
    // The plate keeps its left edge; the text stays in its middle.
    const Vector3f scale = plate->getScale();
    plate->setScale({ratio, scale.y, scale.z});
    const Vector3f at = plate->getPosition();
    plate->setPosition({growth / 2, at.y, at.z});
    const Vector3f textAt = label->getPosition();
    label->setPosition({growth / 2, textAt.y, textAt.z});
    return growth;
}

} // namespace veldrane::WorldSceneUtils
