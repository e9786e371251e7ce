/*
 * Turns prefabs and fills name plates on the world map. Both plate functions look up their nodes
 * by name, write the text, then stretch the plate from the measured text width plus padding on
 * both sides. They work on plates that are filled again and again, so sizes are derived from the
 * drawn width or from the first measurement, not from the result of the previous fill.
 */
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

std::optional<Quaternion> PrefabRotation() {
    const auto& hook = WorldSceneUtilsVariant::GetInstance().GetPrefabRotation;
    if (!hook)
        return std::nullopt;
    // Fewer than two angles counts as no turn, and angles beyond the second are ignored. The order
    // of the product matters, since quaternion multiplication does not commute.
    const std::vector<double> angles = hook();
    if (angles.size() < 2)
        return std::nullopt;
    constexpr double kDegree = 3.14159265358979323846 / 180;
    return Quaternion({1, 0, 0}, angles[0] * kDegree) * Quaternion({0, 1, 0}, angles[1] * kDegree);
}

void UpdateSimpleNameplate(scenegraph::Node& nameplate, const std::string& text, std::optional<ColorB> background,
                           double scale, double yShift, double textScale, NameplateCache& cache) {
    const Ref<scenegraph::TextNode> label = nameplate.findNamedSubNode("top_text").as<scenegraph::TextNode>();
    const Ref<scenegraph::Node> container = nameplate.findNamedSubNode("top_bg_container");
    const Ref<scenegraph::SpriteNode> plate =
        nameplate.findNamedSubNode("top_nameplate_bg").as<scenegraph::SpriteNode>();
    // Checked before anything is written, so a prefab lacking one of these parts is left
    // untouched.
    if (!label || !container || !plate || !plate->getSprite())
        return;
    // The label's scale has to be read before it is changed below. Reading it on each fill would
    // compound: a textScale of 0.5 would give 0.5, then 0.25.
    if (!cache.measured) {
        cache.textScale = label->getScale();
        cache.plateWidth = plate->getSprite()->getDimensions().w;
        cache.measured = true;
    }
    label->setText(text);
    const Vector3f textSize = cache.textScale * textScale;
    label->setScale(textSize);
    if (background)
        plate->setColor(*background);
    if (cache.plateWidth > 0) {
        // A drawn width of 100 and a scaled text of 126 need 150, so the plate is stretched to
        // 1.5; a text of 40 needs 64 and keeps the plate at 1.
        const double needed = label->getTextSize().w * textSize.x + 2 * kTextPadding;
        const Vector3f plateScale = plate->getScale();
        plate->setScale({std::max(1.0, needed / cache.plateWidth), plateScale.y, plateScale.z});
    }
    // The shift is in map units, whatever the plate's own scale.
    const double lift = scale > 0 ? yShift / scale : yShift;
    for (const Ref<scenegraph::Node>& part : {container, Ref<scenegraph::Node>(label)}) {
        const Vector3f at = part->getPosition();
        part->setPosition({at.x, lift, at.z});
    }
}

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
    // By now the text is already written and styled; only the stretching is skipped, and 0 tells
    // the caller there is no growth.
    if (!plate || !art || art->getDimensions().w <= 0)
        return 0;
    plate->setColor(how.tint);
    const double drawn = art->getDimensions().w;
    const double needed = label->getTextSize().w * how.initial_text_size.x + 2 * kTextPadding;
    // With 100 drawn and 120 needed, the ratio is 1.2 and the growth 20. A minimum below 1 lets
    // the plate shrink: 60 needed gives 0.6 and -40.
    const double ratio = std::max(how.minimum_length_scale, needed / drawn);
    const double growth = drawn * (ratio - 1);
    // The plate keeps its left edge; the text stays in its middle.
    const Vector3f scale = plate->getScale();
    plate->setScale({ratio, scale.y, scale.z});
    const Vector3f at = plate->getPosition();
    // The x position is set outright, not added to, so filling the same plate again does not make
    // it drift.
    plate->setPosition({growth / 2, at.y, at.z});
    const Vector3f textAt = label->getPosition();
    label->setPosition({growth / 2, textAt.y, textAt.z});
    return growth;
}

} // namespace veldrane::WorldSceneUtils
