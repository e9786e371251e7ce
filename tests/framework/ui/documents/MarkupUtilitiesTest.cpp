/*
 * Calls the helper functions for markup directly on two elements of an open document and reads the
 * result back from the elements. They cover formatting, input length, spinners, text fitting,
 * layout, fading and localisation. Helpers that work over time need the client to run frames or
 * advance the clock before the check.
 */
#include "base/Utf8.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/ElementUtils.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/documents/RocketUtils.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

// `a` is 100 pixels wide and 60 high, and `b` lies right below it; the expected offsets and widths
// follow from these sizes.
struct MarkupUtilitiesTest : testing::Test {
    TestClient client;
    Screen screen{client};
    Ref<UIDocument> document = screen.openMarkup(
        "<div id='a' class='x y' style='width: 100px; height: 60px'/><div id='b'><div id='inner'/></div>");
    Ref<rml::Element> a = screen.find("a"), b = screen.find("b");
};

TEST_F(MarkupUtilitiesTest, FormatAppliesEntriesByKeyOrId) {
    client.expectLog("Element not found id(other)");
    // No element is called "other", which is logged, but the entry's own id still leads to `b`. In
    // the class map false removes and true adds, turning "x y" into "y z". A number becomes an
    // attribute; a plain true does not.
    RocketUtils::Format(document,
                        {{"a", {{"text", "Hi"}, {"class", {{"x", false}, {"z", true}}}, {"n", 3}, {"flag", true}}},
                         {"other", {{"id", "b"}, {"property", {{"width", "50px"}}}}}},
                        true);
    EXPECT_EQ(screen.text("a"), "Hi");
    EXPECT_EQ(a->GetClassNames(), "y z");
    EXPECT_EQ(a->GetAttribute("n"), "3");
    EXPECT_FALSE(a->HasAttribute("flag"));
    EXPECT_EQ(b->GetOffsetWidth(), 50);
}

TEST_F(MarkupUtilitiesTest, CountsTheCharactersLeft) {
    a->SetAttribute("maxlength", 10);
    int left = 0;
    a->BindEvent("textinput", [&](rml::Event& event) { left = getCharactersLeft(event); });
    // The limit is 10 and 4 characters are visible. "ab" leaves 10 - 4 - 2 = 4. Empty data is a
    // deletion, 10 - 4 + 1 = 7. Replacing three selected characters with one gives 10 - 4 + 3 - 1
    // = 8. With a negative range length the typed character is not counted, which leaves 6.
    const std::tuple<const char*, int, int> edits[] = {{"ab", 0, 4}, {"", 0, 7}, {"a", 3, 8}, {"a", -1, 6}};
    for (const auto& [data, selected, expected] : edits) {
        a->DispatchEvent("textinput",
                         {{"visible_text", "abcd"}, {"data", data}, {"range_length", selected}, {"range_location", 3}});
        EXPECT_EQ(left, expected) << data << selected;
    }
}

TEST_F(MarkupUtilitiesTest, AnElementHasOneSpinnerOfItsOwn) {
    const std::optional<double> offset = showLoadingSpinner(a);
    // The spinner is centred: half the height of 60, less half its own height.
    EXPECT_EQ(offset, 30 - a->GetFirstChild()->GetClientHeight() / 2);
    // An empty result says that the element already has a spinner and no second one was added.
    EXPECT_EQ(showLoadingSpinner(a), std::nullopt);
    // Removing the children takes the spinner along, and a new one can then be shown: what counts
    // is the child, not a remembered state.
    a->RemoveAllChildren();
    EXPECT_EQ(showLoadingSpinner(a, 5), 5);
    EXPECT_TRUE(a->GetFirstChild()->IsClassSet("rotating_spinner"));
    // Hiding the spinner of the document must not reach down to the one that belongs to `a`.
    hideLoadingSpinner(document);
    EXPECT_EQ(a->GetNumChildren(), 1u);
    hideLoadingSpinner(a);
    EXPECT_EQ(a->GetNumChildren(), 0u);
}

TEST_F(MarkupUtilitiesTest, FitsAndShrinksText) {
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += "é";
    // Each "é" takes two bytes in UTF-8. The cut has to fall between characters, or the result
    // would end in half of one.
    const std::string fitted = fitText(wide, a);
    EXPECT_TRUE(fitted.ends_with("é...") && utf8::isValid(fitted));
    EXPECT_LT(a->GetStringWidth(fitted), a->GetStringWidth(wide) / 2);
    EXPECT_EQ(fitText("a\nb", a, {.stripLineBreaks = true}), "a b");
    // A fudge of 99 leaves 1 of the 100 pixels, too little for any letter.
    EXPECT_EQ(fitText("WW", a, {.fudge = 99}), "...");

    shrinkText(a, "Hi", 20, 100);
    EXPECT_EQ(a->GetProperty("font-size"), "20pt");
    // The long text does not fit at any size tried, so shrinking stops at 8pt and the text scrolls
    // instead.
    shrinkText(a, wide, 20, 100, true);
    EXPECT_EQ(a->GetProperty("font-size"), "8pt");
    EXPECT_EQ(a->GetMarqueeSpeed(), 35);
}

TEST_F(MarkupUtilitiesTest, ExpandsToTheBottomAfterAResize) {
    ElementUtils::AutoExpandElementToBottom(b);
    // The change of width makes `b` resize, and the expansion follows within the next two frames.
    // Its top is at 60, so 508 pixels remain down to 568.
    b->SetProperty("width", 80);
    client.frames(2);
    EXPECT_EQ(b->GetClientHeight(), 568 - 60);
    EXPECT_TRUE(ElementUtils::IsVisibleInScreen(a));
    EXPECT_FALSE(ElementUtils::IsVisibleInScreen(b));
}

TEST_F(MarkupUtilitiesTest, TheFadeLoopRunsUntilItIsStopped) {
    RocketAnimate::startFadeInAndOut(a, {.fadeIn = 1, .fadeOut = 1, .holdVisible = 1, .holdInvisible = 1});
    // Half a second in, each sample falls in the middle of a phase of one second: visible, fading
    // out, invisible, fading in, and round again.
    client.advance(0.5);
    for (const double opacity : {1.0, 0.5, 0.0, 0.5, 1.0, 0.5}) {
        EXPECT_NEAR(a->GetNumberProperty("opacity"), opacity, 0.25);
        client.advance(1);
    }
    // The clock stands at 6.5 seconds, in an invisible phase, so stopping has to restore full
    // opacity and not just freeze the loop.
    RocketAnimate::stopFadeInAndOut(a);
    client.advance(2);
    EXPECT_EQ(a->GetNumberProperty("opacity"), 1);
}

TEST_F(MarkupUtilitiesTest, AContextedKeyGivenAsMarkupIsLocalised) {
    struct Packed final : Localizator::ContextHandler {
        // Turns "packed" into the key whose translation is "Close"; for other keys nullopt says
        // that they are not its own.
        std::optional<Localizator::ContextedKey> UnpackContextedKey(const Value& key) const override {
            return key.view() == "packed" ? std::optional(Localizator::ContextedKey{"placeholder_page_close", "uid", 1})
                                          : std::nullopt;
        }
        bool ShouldHandleText(std::string_view) const override { return false; }
        // Returns an empty text, so the "Close" expected below cannot have come from here.
        std::string LocalizeContextedText(std::string_view, std::string_view, int, const Value&) const override {
            return {};
        }
    };
    Localizator::addContextHandler(make<Packed>());
    client.allowLog("Invalid SetInnerRML");
    a->SetInnerRML(markup("packed"));
    EXPECT_EQ(screen.text("a"), "Close");
}

} // namespace
} // namespace veldrane
