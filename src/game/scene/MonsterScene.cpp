/*
 * Gives the mode scenes their camera, particle context and screen measures, together with helpers
 * for fading nodes and starting animations. Loading builds the context and the camera, unloading
 * drops the context, and begin and end keep `opened` in step. The three measure functions read one
 * shared ScreenMetrics, so they agree with each other.
 */
#include "game/scene/MonsterScene.h"

#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

namespace veldrane {
namespace {

constexpr double kFieldOfView = 90;
constexpr double kNearPlane = 1;
constexpr double kFarPlaneInScreenHeights = 30;

// The member initialisers run before the constructor body, so `size` already holds the context's
// dimensions when it is divided. Off a tablet, a width of 1536 at UI scale 2 becomes 768 and
// contentScale stays 1; a tablet keeps 1536 and takes the PT scale instead.
struct ScreenMetrics {
    ScreenMetrics() {
        if (!DeviceConfig::isTablet())
            size = size / ZRGraphics::getUIScale();
        else
            contentScale = ZRGraphics::getPTScale();
    }

    SizeF size = SceneManager::GetInstance().getUIContext()->GetDimensions();
    double scale = ZRGraphics::getTextureScale();
    double contentScale = 1;
};

ColorB withAlpha(ColorB color, double alpha) {
    color.a = alpha;
    return color;
}

} // namespace

SizeF getScreenSize() {
    return Runtime::get<ScreenMetrics>().size;
}

double getScreenScale() {
    return Runtime::get<ScreenMetrics>().scale;
}

double getContentScale() {
    return Runtime::get<ScreenMetrics>().contentScale;
}

MonsterScene::MonsterScene(std::string name) : QelvaneScene(std::move(name)) {
    showNavBar = true;
}

void MonsterScene::SetSpriteAlpha(const Ref<scenegraph::Sprite>& sprite, double alpha) {
    if (sprite)
        sprite->setTint(withAlpha(sprite->getTint(), alpha));
}

void MonsterScene::SetTextAlpha(const Ref<scenegraph::TextNode>& text, double alpha) {
    if (text)
        text->setColor(withAlpha(text->getColor(), alpha));
}

// A child with children of its own is only descended into, so a sprite on such a child keeps its
// alpha. A leaf that is neither sprite nor text ends as a null text, which SetTextAlpha ignores.
// The node itself must not be null.
void MonsterScene::setNodeAlpha(const Ref<scenegraph::Node>& node, double alpha) {
    for (const Ref<scenegraph::Node>& child : node->getChildren()) {
        if (!child->getChildren().empty())
            setNodeAlpha(child, alpha);
        else if (const auto spriteNode = child.as<scenegraph::SpriteNode>())
            SetSpriteAlpha(spriteNode->getSprite(), alpha);
        else
            SetTextAlpha(child.as<scenegraph::TextNode>(), alpha);
    }
}

bool MonsterScene::onLoad() {
    if (!QelvaneScene::onLoad())
        return false;
    cxt = createParticleContext();
    // The camera's distance and far plane both follow the screen height: at 1000 it stands at z
    // 1000 and sees as far as 30000.
    const double screenHeight = getScreenSize().h;
    getCamera()->setPerspective(kFieldOfView, width / height, kNearPlane, screenHeight * kFarPlaneInScreenHeights);
    getCamera()->setPosition({0, 0, screenHeight});
    return true;
}

void MonsterScene::onUnload() {
    QelvaneScene::onUnload();
    cxt.reset();
}

void MonsterScene::onBeginScene() {
    QelvaneScene::onBeginScene();
    // The begin may already have led on to another scene.
    opened = isActive();
}

void MonsterScene::onEndScene() {
    // Cleared before the base handles the end, so whatever that sets off already finds the scene
    // closed.
    opened = false;
    QelvaneScene::onEndScene();
}

void MonsterScene::setSpriteAnimation(const Ref<scenegraph::AnimatedSprite>& sprite, std::string_view animation,
                                      bool loop) const {
    // An unknown animation name leaves the sprite playing what it played before.
    if (!sprite || !sprite->hasAnimation(animation))
        return;
    sprite->setLoop(loop);
    sprite->play(animation, 0);
}

} // namespace veldrane
