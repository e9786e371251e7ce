/*
 * Checks visual effects by stepping the client's clock and reading the animated properties:
 * flicker overlays, pulses, dimmed documents and the spinner. The tests share one page holding a
 * box and a picture, and the starting values in its markup, such as the opacity of 0.8 and the
 * onclick, are what an effect has to give back. Times are chosen slightly past a step or slightly
 * short of an end, so changing an effect's timing means working out the expected values again.
 */
#include "WidgetFixture.h"
#include "framework/ui/widgets/Spinner.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "framework/ui/widgets/effects/DocumentEffect.h"
#include "framework/ui/widgets/effects/Pulse.h"
#include "platform/gfx/TextureCache.h"

namespace veldrane {
namespace {

// Opens the page under the name effects.rml, which the dimming test refers to as effects. box is
// looked up in that page, so it must stay declared after it.
class EffectsTest : public WidgetFixture {
protected:
    Ref<UIDocument> page = screen.openMarkup(
        "<div id='box' style='opacity: 0.8'/><img id='picture' src='icon_info.svg' onclick='script:mine()'/>", {},
        "effects.rml");
    Ref<rml::Element> box = screen.find("box");
};

TEST_F(EffectsTest, AnOverlayBouncesAndAsksForItsReturnWhenRebuilt) {
    // A colour name is not accepted here, and no overlay is added.
    flickerOnElement(page, {.rml_id = "box", .color = "gold"});
    EXPECT_FALSE(hasFlickerOnElement(page, "box"));
    flickerOnElement(page, {.rml_id = "box"});
    // Repeating the call does not stack overlays: the box still has one child.
    flickerOnElement(page, {.rml_id = "box"});
    ASSERT_EQ(box->GetNumChildren(), 1u);
    box->GetFirstChild()->SetProperty("opacity", 0.2);
    // Each step of 0.1 seconds changes the opacity by 0.08. At the ends it is held to the limit
    // and turns round: 0.36 goes to 0.4 rather than 0.44, and 0.24 to 0.2 rather than 0.16. The
    // skip of 0.101 lands just past one step.
    for (const double opacity : {0.28, 0.36, 0.4, 0.32, 0.24, 0.2, 0.28}) {
        client.skip(0.101);
        EXPECT_NEAR(box->GetFirstChild()->GetNumberProperty("opacity"), opacity, 1e-6);
    }
    // When the overlay disappears along with the box's content, the effect asks for the highlight
    // again, once and not on every step.
    box->RemoveAllChildren();
    client.advance(1);
    EXPECT_EQ(tutorial.highlights, 1);

    flickerOnElement(page, {.rml_id = "box", .opacity_range = {0.2, 1}, .is_border = true});
    client.skip(0.101);
    // A border carries its opacity in the colour. One step from 0.2 gives 0.28, and 0.28 * 255 is
    // about 71, or 47 in hexadecimal.
    EXPECT_EQ(box->GetFirstChild()->GetProperty("aux-color"), "#ffd70047");
}

TEST_F(EffectsTest, AnImageGetsItsSettingsBack) {
    const Ref<rml::Element> picture = screen.find("picture");
    flickerOnElement(page, {.rml_id = "picture", .onclick_callback = "script:other()", .use_image = true});
    client.advance(0.35);
    EXPECT_GT(picture->GetNumberProperty("brightness"), 1.2);
    // While the effect runs, the picture's own onclick is kept on the flicker child, so that it is
    // not lost to the replacement callback.
    EXPECT_EQ(AnimationUtils::getFlickerChild(picture, true)->GetAttribute("onclick"), "script:mine()");
    stopFlickerFromElement(page, "picture");
    client.advance(0.35);
    EXPECT_EQ(picture->GetAttribute("onclick"), "script:mine()");
    EXPECT_EQ(picture->GetNumberProperty("brightness"), 1);
    EXPECT_FALSE(hasFlickerOnElement(page, "picture"));
}

TEST_F(EffectsTest, APulseCountsHalfCycles) {
    // Two half cycles of one second each: the opacity falls from 1 to 0, then returns. After 0.99
    // seconds it is about 0.01, and after 2.19 the pulse is over. The class glow remains, and hide
    // is added at the end.
    const auto pulse = make<Pulse>(1, "linear", 2, "opacity", 1, 0);
    pulse->startPulse(box, "glow", true);
    client.advance(0.99);
    EXPECT_LT(box->GetNumberProperty("opacity"), 0.1);
    client.advance(1.2);
    EXPECT_EQ(box->GetNumberProperty("opacity"), 1);
    EXPECT_EQ(box->GetClassNames(), "glow hide");
}

TEST_F(EffectsTest, AnEndlessPulseStopsOnCancel) {
    const auto pulse = make<Pulse>(0.5, "linear", Pulse::kEndless, "opacity", 1.0, 0.5);
    const auto other = make<Pulse>(0.5, "linear", Pulse::kEndless, "opacity", 1.0, 0.5);
    other->startPulse(box, "other");
    other->cancel(true, true);
    pulse->startPulse(box);
    // Two pulses with equal settings still get different extensions, so they can be told apart on
    // the same element.
    EXPECT_NE(pulse->getAnimExtension(), other->getAnimExtension());
    // Each half cycle lasts 0.5 seconds, so steps of 0.52 drift by 0.02 a turn. After four turns
    // that is 0.08, still within the tolerance of 0.1.
    for (const double opacity : {0.5, 1.0, 0.5, 1.0}) {
        client.advance(0.52);
        EXPECT_NEAR(box->GetNumberProperty("opacity"), opacity, 0.1);
    }
    client.advance(0.2);
    // Cancelled partway through a half cycle, the opacity stays where it was instead of jumping to
    // an end.
    pulse->cancel(true, true);
    EXPECT_EQ(box->GetClassNames(), "");
    const double stopped = box->GetNumberProperty("opacity");
    client.advance(2);
    EXPECT_EQ(box->GetNumberProperty("opacity"), stopped);
}

TEST_F(EffectsTest, BorderColoursTakeTheirAlphaAndFallBackToGold) {
    // Opacity 1.0 becomes ff and 0.28 becomes 47. An unreadable colour is replaced by gold but
    // keeps the requested opacity, so the last row ends in 00.
    for (const auto& [colour, opacity, expected] : {std::tuple("#102030", 1.0, "#102030ff"),
                                                    {"#FFD700", 0.28, "#ffd70047"},
                                                    {"not a colour", 0.28, "#ffd70047"},
                                                    {"#00000g", 0.0, "#ffd70000"}})
        EXPECT_EQ(AnimationUtils::_calcOpacityColor(colour, opacity), expected) << colour;
}

TEST_F(EffectsTest, DimmedDocumentsComeBackAfterTheLastCall) {
    page->GetScope().set("pause_transition", Value::function(note("pause")));
    page->GetScope().set("resume_transition", Value::function(note("resume")));
    // Each call starts the wait afresh: the page is still dimmed three seconds after the first
    // call. The box stays at 0.4, half of its 0.8, and a name with no open document is ignored.
    for (int call = 0; call < 3; ++call) {
        // A list made afresh for each call still names the same dimming, which must not deepen.
        DocumentEffect::translucent_docs({"effects", "not_open"});
        client.advance(1);
        EXPECT_NEAR(box->GetNumberProperty("opacity"), 0.4, 1e-6);
    }
    // Once the calls stop, the original opacities return. The transitions were paused and resumed
    // once in total, not once per call.
    client.advance(1.5);
    EXPECT_NEAR(box->GetNumberProperty("opacity"), 0.8, 1e-5);
    EXPECT_NEAR(page->GetNumberProperty("opacity"), 1, 1e-5);
    EXPECT_EQ(calls, (Texts{"pause", "resume"}));
}

TEST_F(EffectsTest, ASpinnerTurnsItsOwnArtAndStopsOnce) {
    const Ref<rml::Element> picture = screen.find("picture");
    const auto spinner = make<Spinner>(picture);
    spinner->rotate();
    // The picture's source must name a texture that is in the cache once the spinner turns.
    EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(picture->GetAttribute("src")));
    EXPECT_EQ(picture->GetProperty("animation-play-state"), "running");
    // Closing the page destroys the spinner, which pauses the animation and resets the rotation.
    // The explicit destroy below is then a second one and must be harmless.
    page->Close();
    client.frame();
    EXPECT_TRUE(spinner->isDestroyed());
    EXPECT_EQ(picture->GetProperty("animation-play-state"), "paused");
    EXPECT_EQ(picture->GetProperty("rotation"), "0");
    EXPECT_EQ(picture->GetClassNames(), "rotating_spinner");
    spinner->destroy();

    // Without an element, rotating does nothing, yet destroying still marks the spinner as
    // destroyed.
    const auto inert = make<Spinner>(nullptr);
    inert->rotate();
    inert->destroy();
    EXPECT_TRUE(inert->isDestroyed());
}

} // namespace
} // namespace veldrane
