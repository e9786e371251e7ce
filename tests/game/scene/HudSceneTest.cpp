/*
 * These tests switch scenes through the scene manager and check what follows: the HUD pieces
 * shown, a stored state, a deferred popup and the life of a mode scene. The fixture installs a
 * Display as HudHooks, which turns the setVisible calls into a set that can be compared whole. The
 * last test fades a small node tree without switching scenes.
 */
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneTestFixture.h"
#include "framework/ui/widgets/LazyEventManager.h"
#include "game/app/States.h"
#include "game/scene/MonsterScene.h"
#include "game/scene/QelvaneNavScene.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <set>

namespace veldrane {
namespace {

using Pieces = std::set<HudPiece>;

struct Display final : HudHooks {
    void setVisible(HudPiece piece, bool visible) override {
        if (visible)
            shown.insert(piece);
        else
            shown.erase(piece);
    }

    Pieces shown;
};

class HudSceneTest : public SceneTestFixture {
protected:
    Display& hud = Runtime::install<HudHooks, Display>();
};

TEST_F(HudSceneTest, OnlyTheActiveSceneDecidesWhatIsShown) {
    const auto city = addScene<QelvaneScene>("City");
    city->showTimers = city->showMarchesHotKey = city->showBlogIcon = true;
    // The flags sit on a scene that is not active yet, so the lookup must still answer false.
    EXPECT_FALSE(HudFlags::OfActiveScene().showMarchesHotKey);
    client.skip(5);
    manager().setActiveScene(city);
    EXPECT_EQ(hud.shown, (Pieces{HudPiece::Timers, HudPiece::MarchesHotKey}));
    EXPECT_EQ(States::GetInstance().get("showBlogIcon"), true);
    EXPECT_TRUE(HudFlags::OfActiveScene().showMarchesHotKey);
    EXPECT_GE(city->beginTimeSince, 5);

    manager().setActiveScene(addScene<QelvaneNavScene>("Tree"));
    // A refresh of the scene that was left must not bring its pieces back, although its three
    // flags are still true.
    city->refresh();
    EXPECT_EQ(hud.shown, Pieces{});
    EXPECT_EQ(States::GetInstance().get("showBlogIcon"), false);
}

TEST_F(HudSceneTest, DeferredPopupsWaitForAGameScene) {
    LazyEventManager::add([this] { journal.push_back("launched"); });
    manager().setActiveScene(addScene("Plain"));
    client.frame();
    // The popup stays queued through a frame of the plain scene; the same entry runs once a
    // QelvaneScene is active.
    EXPECT_EQ(journal, Lines{});
    manager().setActiveScene(addScene<QelvaneScene>("City"));
    client.frame();
    EXPECT_EQ(journal, Lines{"launched"});
}

TEST_F(HudSceneTest, AModeSceneIsOpenUntilItIsLeftAndThenRemoved) {
    const auto cave = addScene<MonsterScene>();
    manager().setActiveScene("Monster");
    EXPECT_TRUE(cave->opened);
    EXPECT_EQ(hud.shown, Pieces{HudPiece::NavBar});
    EXPECT_EQ(cave->getCamera()->getPosition(), Vector3f(0, 0, 568));
    EXPECT_EQ(cave->getCamera()->getFarPlane(), 30 * 568);

    manager().setActiveScene(addScene("City"), true);
    EXPECT_FALSE(cave->opened);
    EXPECT_FALSE(manager().getScene("Monster"));
}

TEST_F(HudSceneTest, FadingATreeChangesOnlyItsLeaves) {
    const auto sprite = make<scenegraph::Sprite>();
    sprite->setTint({255, 128, 0});
    const auto text = make<scenegraph::TextNode>("Hit");
    const auto group = make<scenegraph::Node>();
    const auto root = make<scenegraph::Node>();
    group->addChild(make<scenegraph::SpriteNode>(sprite));
    root->addChild(group);
    root->addChild(text);

    MonsterScene::setNodeAlpha(root, 100);
    // Only the fourth channel of the tint changes, so 255, 128, 0 must survive the fade.
    EXPECT_EQ(sprite->getTint(), ColorB(255, 128, 0, 100));
    EXPECT_EQ(text->getColor().a, 100);
    EXPECT_EQ(group->getColor().a, 255);
}

} // namespace
} // namespace veldrane
