/*
 * Builds small node trees in the fixture's layer and judges them mostly by the pixels that colorAt
 * reads back, otherwise by hit tests, getters and callbacks. A colour probe reflects changes made
 * just before it, so static scenes need no frame in between, while text, animation and particles
 * are first moved on with client.advance. Art and descriptions are written into the client's
 * content before the object that names them is made. Expected colours come from mixing pure red,
 * green and blue, so that a wrong order, tint or blend gives a visibly different result.
 */
#include "base/Errors.h"
#include "platform/scenegraph/SceneFixture.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/LineStripNode.h"
#include "platform/scenegraph/graph/SpriteBatch.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/particles/ParticleContext.h"

namespace veldrane::scenegraph {
namespace {

using Graph = SceneFixture;

TEST_F(Graph, DepthComesBeforeSortOrderWhichComesBeforeTheOrderOfAdding) {
    const auto red = square(kRed, {100, 400, 0});
    const auto green = square(kGreen, {100, 400, 0});
    // Red is added twice on purpose. The second call neither duplicates it nor moves it to the
    // end, which is why two children are counted and green, the last one added, stays on top.
    layer->addChild(red);
    layer->addChild(green);
    layer->addChild(red);
    EXPECT_EQ(layer->getChildren().size(), 2u);
    EXPECT_EQ(colorAt(100, 400), kGreen);

    red->setSortOrder(1);
    EXPECT_EQ(colorAt(100, 400), kRed);
    // Red still has the higher sort order, yet a z of -0.5 puts it behind green at 0, since depth
    // is compared first.
    red->setPosition({100, 400, -0.5});
    EXPECT_EQ(colorAt(100, 400), kGreen);
    // Without sorting by depth, red's lower z no longer counts and its sort order of 1 wins again.
    // The order of adding alone would have shown green.
    layer->setSortMode(SortMode::None);
    EXPECT_EQ(colorAt(100, 400), kRed);

    // The order of -1 puts this layer at index 0 although it is added later. Its square has a z of
    // 50, far above red and green, but stays beneath them because depth is compared only within a
    // layer.
    const auto below = make<Layer>(LayerOptions{.name = "ground", .order = -1});
    below->addChild(square(kBlue, {100, 400, 50}, 60));
    scene->addLayer(below);
    EXPECT_EQ(scene->getLayer(0), scene->getLayerByName("ground"));
    EXPECT_EQ(colorAt(100, 400), kRed);
    // Adding source to destination sums the three squares: blue from the layer below plus green
    // and red from this one gives white.
    layer->setBlend({gfx::BlendFactor::One, gfx::BlendFactor::One});
    EXPECT_EQ(colorAt(100, 400), ColorB(255, 255, 255));
}

TEST_F(Graph, WhateverBringsANestedNodeIntoViewGetsItDrawn) {
    const auto group = make<Node>();
    const auto node = square(kRed, {-500, 100, 0});
    layer->addChild(square(kBlue, {-900, 0, 0}));
    layer->addChild(group);
    group->addChild(node);
    EXPECT_EQ(colorAt(100, 100), kBlack);

    // Only the sprite is touched, not the node. A width of 1300 centred on x -500 reaches from
    // -1150 to 150, so the probe at 100 is covered only if the node's bounds follow its sprite.
    node->getSprite()->setDimensions({1300, 20});
    EXPECT_EQ(colorAt(100, 100), kRed);
    group->setVisible(false);
    EXPECT_EQ(colorAt(100, 100), kBlack);
    // These changes happen while the group is hidden and must not be lost. After the camera moves
    // up by 1900, the node at y 2000 appears at 2000 - 1900 = 100, where the probe is.
    node->setPosition({-500, 2000, 0});
    layer->getChildren().front()->removeFromParent();
    group->setVisible(true);
    camera.setPosition({0, 1900, 0});
    EXPECT_EQ(colorAt(100, 100), kRed);
    // The group is already the node's parent, so this would close a cycle in the tree.
    EXPECT_THROW(node->addChild(group), ScriptError);
}

TEST_F(Graph, AParentDrawsAPlainSpriteAsItStandsAfterEveryChange) {
    // Content is written under an .svg name and asked for as .png, so the two base names have to
    // match. The picture is 40 wide and centred on x 100: red covers 80 to 100 and blue 100 to
    // 120, with the probes in the middle of each half.
    client.writeContent("halves.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                                      "<rect width='20' height='20' fill='#f00'/>"
                                      "<rect x='20' width='20' height='20' fill='#00f'/></svg>");
    writeImage("white.svg", "#fff");
    const auto sprite = make<Sprite>("halves.png");
    const auto node = make<SpriteNode>(sprite);
    node->setPosition({100, 400, 0});
    layer->addChild(node);
    const auto seen = [&] { return std::pair(colorAt(90, 400), colorAt(110, 400)); };
    EXPECT_EQ(seen(), std::pair(kRed, kBlue));

    sprite->setFlipHorizontal(true);
    EXPECT_EQ(seen(), std::pair(kBlue, kRed));
    // Tints multiply. After the flip the left half is blue, and blue times red is black, while the
    // right half stays red.
    sprite->setTint(kRed);
    EXPECT_EQ(seen(), std::pair(kBlack, kRed));
    // The node's colour multiplies with the sprite's tint, and blue times red leaves nothing on
    // either half.
    node->setColor(kBlue);
    EXPECT_EQ(seen(), std::pair(kBlack, kBlack));
    node->setColor({255, 255, 255});
    // The red tint outlives the change of texture, so a white picture comes out red.
    sprite->setTexture("white.png");
    EXPECT_EQ(seen(), std::pair(kRed, kRed));
    node->setBillboard(Billboard{});
    sprite->setTint({255, 255, 255});
    EXPECT_EQ(seen(), std::pair(ColorB(255, 255, 255), ColorB(255, 255, 255)));
}

TEST_F(Graph, HitTestsFollowTransformsAndVisibility) {
    writeImage("bar.svg", "#f00");
    const auto node = make<SpriteNode>(make<Sprite>("bar.png"));
    EXPECT_EQ(node->getSprite()->getDimensions(), SizeF(40, 20));
    const auto group = make<Node>();
    group->setPosition({100, 200, 0});
    // A quarter turn makes the 40 by 20 bar 20 wide and 40 high: x 90 to 110 and y 180 to 220.
    // That is why (100, 218) is a hit, (118, 200) is a miss and the screen rectangle starts at y
    // 180.
    group->setRotation(Quaternion({0, 0, 1}, 1.5707963));
    group->addChild(node);
    node->setAutomationId("slot_1");
    layer->addChild(group);

    EXPECT_TRUE(group->hitTest(camera, {100, 218}));
    EXPECT_FALSE(node->hitTest(camera, {118, 200}));
    EXPECT_EQ(colorAt(100, 218), kRed);
    EXPECT_NEAR(node->getScreenRect(camera)->pos.y, 180, 0.01);
    group->setVisible(false);
    EXPECT_FALSE(node->hitTest(camera, {100, 200}));

    // The handler takes the clicked node's own branch out of the layer while the click is still
    // being delivered.
    const Connection clicked = node->onClick.connect([&] { layer->removeAllChildren(); });
    layer->findByAutomationId("slot_1")->click();
    EXPECT_EQ(group->getParent(), nullptr);
}

TEST_F(Graph, TextLinesAndBatchedSpritesReachTheScreen) {
    // Full block characters fill their cells, so a probe inside the text meets solid colour.
    // Aligned left and top, the text runs right from x 100 and down from y 500.
    const auto text = make<TextNode>("\u2588\u2588", gfx::TextAlign::Left, VerticalAlign::Top);
    text->setFont("", 40);
    text->setColor(kGreen);
    text->setPosition({100, 500, 0});
    // One leg runs along y 50 and the other up along x 200. With a width of 10 the strip reaches 5
    // to each side, so (200, 120) is red and (100, 60) is clear of it.
    const auto line = make<LineStripNode>(std::vector<Vector3f>{{0, 50, 0}, {200, 50, 0}, {200, 150, 0}});
    writeImage("white.svg", "#fff");
    line->setTexture("white.png");
    line->setTextureScale(15);
    line->setTextureScroll(7);
    line->setWidth(10);
    line->setBlendColors(kRed, kRed);
    layer->addChild(text);
    layer->addChild(line);
    // The node made here is dropped and only its sprite is kept, so nothing but the batch below
    // can draw it.
    const Ref<Sprite> loose = square(kBlue, {})->getSprite();
    scene->callbacks().onDraw = [&](Camera& view) {
        // The scene has to be drawn first, because the batch adds its blue to what is already
        // there: over the red line at (50, 50) that gives (255, 0, 255).
        scene->handleDraw(view);
        SpriteBatch& batch = scene->getSpriteBatch();
        batch.begin(view, gfx::kAdditiveBlend);
        batch.pushWorldMatrix(Matrix4f().makeTranslation(50, 50, 0));
        batch.draw(*loose);
        batch.popWorldMatrix();
        batch.submit();
    };
    client.advance(1);

    EXPECT_EQ(colorAt(112, 480), kGreen);
    EXPECT_FALSE(text->hitTest(camera, {95, 480}));
    EXPECT_EQ(colorAt(200, 120), kRed);
    EXPECT_EQ(colorAt(100, 60), kBlack);
    EXPECT_EQ(colorAt(50, 50), ColorB(255, 0, 255));
}

TEST_F(Graph, ATextsShadowIsDrawnBeneathItShiftedAndTakesTheNodesOpacity) {
    const auto text = make<TextNode>("\u2588\u2588", gfx::TextAlign::Left, VerticalAlign::Top);
    text->setFont("", 40);
    text->setColor(kGreen);
    text->setPosition({100, 500, 0});
    layer->addChild(text);
    client.advance(1);
    // Four past the right edge there is no text, but a shadow shifted by 8 covers that spot.
    const double right = 100 + text->getTextSize().w;
    EXPECT_EQ(colorAt(right + 4, 480), kBlack);

    text->setShadow(kRed, {8, 8});
    client.advance(1);
    EXPECT_EQ(colorAt(112, 480), kGreen) << "the text stays on top";
    EXPECT_EQ(colorAt(right + 4, 480), kRed);
    // Only the alpha is 0 here. The shadow's own red is left opaque, so it must take its opacity
    // from the node.
    text->setColor({0, 255, 0, 0});
    client.advance(1);
    EXPECT_EQ(colorAt(right + 4, 480), kBlack) << "a hidden text casts no shadow";
}

TEST_F(Graph, AnimatedSpritesLoopOrEndOnce) {
    writeImage("a.svg", "#f00");
    writeImage("b.svg", "#0f0");
    client.writeContent("walk.xml", "<animation fps='2'><frame texture='a.png'/><frame texture='b.png'/></animation>");
    const auto sprite = make<AnimatedSprite>();
    std::vector<std::string> ended;
    const Connection listener = sprite->onAnimationFinished.connect([&](const auto& name) { ended.push_back(name); });
    sprite->addAnimation("walk", "walk.xml");
    EXPECT_FALSE(sprite->play("run"));
    // At 2 frames a second each picture lasts 0.5 s. Starting on frame 1, the sprite wraps to
    // frame 0 after 0.5 s and is 0.1 s into it at the check.
    sprite->play("walk", 1);
    EXPECT_EQ(sprite->getTextureName(), "b.png");
    client.advance(0.6);
    EXPECT_EQ(sprite->getTextureName(), "a.png");

    sprite->setLoop(false);
    // That makes 0.9 s since frame 0 began, still inside the last frame. The end comes at 1 s, and
    // the sprite then rests on frame 1.
    client.advance(0.8);
    EXPECT_TRUE(ended.empty());
    client.advance(2);
    EXPECT_EQ(sprite->getFrame(), 1);

    // An animation whose file is missing still reports its end in the next frame, so a caller
    // waiting for it is not left hanging.
    sprite->addAnimation("die", "absent.xml");
    sprite->play("die");
    client.frame();
    EXPECT_EQ(ended, (std::vector<std::string>{"walk", "die"}));

    // A looping animation tells of each pass it completes, and never that it has ended.
    std::vector<std::string> looped;
    const Connection loops = sprite->onAnimationLooped.connect([&](const auto& name) { looped.push_back(name); });
    sprite->setLoop(true);
    sprite->play("walk");
    client.advance(0.8);
    EXPECT_TRUE(looped.empty()) << "the first pass lasts a second";
    client.advance(0.4);
    EXPECT_EQ(looped, std::vector<std::string>{"walk"});
    client.advance(1.0);
    EXPECT_EQ(looped.size(), 2u);
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(Graph, CompositeStatesAreCaseSensitiveAndSurviveAChangeOfFile) {
    client.writeContent("smoke.pex", R"({"rate": 30, "life": 0.2})");
    client.writeContent("farm_1.xml", R"(<composite><state name="Level" position="7 8" on="true"/>
        <part size="40 40" color="255 0 0"/><part state="Damaged" size="10 10" position="30 0"/>
        <part state="Damaged" effect="smoke.pex" position="0 5"/></composite>)");
    client.writeContent("farm_2.xml", R"(<composite><part state="Damaged" size="10 10" color="0 0 255"/>
        <part state="Later" size="50 50"/><state name="Level"/></composite>)");
    const auto composite = make<CompositeSprite>("farm_1.xml");
    const auto node = make<SpriteNode>(composite);
    node->setPosition({100, 100, 0});
    layer->addChild(node);
    const auto particles = make<ParticleContext>();
    composite->setParticleContext(particles);

    // Neither call may take effect: the case differs in the first, and this file has no state
    // named in the second. The latter must not be remembered for the next file either.
    composite->setState("damaged", true);
    composite->setState("Later", true);
    EXPECT_FALSE(node->hitTest(camera, {130, 100}));
    composite->setState("Damaged", true);
    composite->setColorForState("Damaged", kGreen);
    // The effect sits at (0, 5) within the composite, so with this offset its particles start at
    // (100, 105).
    composite->setEmitterOffset({100, 100, 0});
    client.advance(0.1);
    EXPECT_EQ(colorAt(130, 100), kGreen);
    // The base part spans x -20 to 20 and the damaged one 25 to 35, so together they are 55 wide.
    EXPECT_EQ(composite->getDimensions(), SizeF(55, 40));
    EXPECT_EQ(composite->getStatePosition("Level"), Vector3f(7, 8, 0));
    EXPECT_EQ(particles->getParticles(0).at(0), Vector3f(100, 105, 0));

    composite->setTint({255, 255, 255});
    // States that were on carry over by name, so the damaged part shows in its own blue and no
    // longer in the green set above. The new file has no effect, so the old emitter goes.
    composite->setReference("farm_2.xml");
    EXPECT_TRUE(composite->isStateOn("Level"));
    EXPECT_FALSE(composite->isStateOn("Later"));
    EXPECT_EQ(colorAt(100, 100), kBlue);
    EXPECT_FALSE(particles->hasEmitter(0));
}

TEST_F(Graph, MissingArtIsLoggedOnceAndCanBeMadeToFail) {
    EXPECT_EQ(make<CompositeSprite>("nothing.xml")->getSprites().size(), 1u);
    Assets::GetInstance().setPlaceholdersEnabled(false);
    EXPECT_FALSE(make<CompositeSprite>("nothing.xml")->hasDescription());
    // Both attempts above failed on this file, yet only one message is logged.
    EXPECT_EQ(client.countLogged("nothing.xml"), 1);
    EXPECT_EQ(make<ParticleContext>()->createEmitter("nothing.pex"), -1);

    // A failed load is not final: once the content exists, the same name loads.
    client.writeContent("nothing.xml", "<composite/>");
    EXPECT_TRUE(make<CompositeSprite>("nothing.xml")->hasDescription());
}

TEST_F(Graph, ParticlesAreDrawnAttractedKilledAndReleased) {
    client.writeContent("glow.pex", R"({"rate": 30, "life": 2, "size": 20, "startColor": [0, 255, 0],
                                        "endColor": [0, 255, 0]})");
    const Ref<ParticleContext> ui = ParticleContext::Named(ParticleContext::kUI);
    // An emitter at y 68 is seen at a probe height of 500, so this context does not share the
    // coordinates of the layer's nodes.
    const int still = ui->createEmitter("glow.pex", {50, 68, 0});
    const int flying = ui->createEmitter("glow.pex", {200, 300, 0});
    ui->setAttractionPoint(flying, {300, 300, 0}, 50, 400);
    // At 30 a second and a life of 2 s, about 30 particles would be alive after one second. Fewer
    // than 12 shows that those arriving at the point are removed.
    EXPECT_TRUE(ui->setKillPoint(flying, {300, 300, 0}, 5));
    client.advance(1);
    EXPECT_EQ(colorAt(50, 500), kGreen);
    EXPECT_GT(ui->getParticles(flying).front().x, 270);
    EXPECT_LT(ui->getParticles(flying).size(), 12u);

    ui->killEmitter(flying);
    EXPECT_FALSE(ui->setKillPoint(flying, {}, 1));
    // Releasing lets living particles finish: with a life of 2 s the emitter is still there after
    // 1 s and gone after 2.1 s, whereas killing it above took effect at once.
    ui->releaseEmitter(still);
    client.advance(1);
    EXPECT_TRUE(ui->hasEmitter(still));
    client.advance(1.1);
    EXPECT_FALSE(ui->hasEmitter(still));
}

} // namespace
} // namespace veldrane::scenegraph
