/*
 * Style blocks, JSON-driven element changes and bar colours are applied to modal pages, then read
 * back from the resulting elements. The fixture writes the sheets and a page with a slot for
 * markup and a bar. Tests of linked sheets count the parts of the combined sheet or read a
 * resolved colour, which shows which file was taken and how often.
 */
#include "game/app/utils/StyleUtils.h"

#include "../../framework/ui/widgets/WidgetFixture.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/device/Device.h"
#include "platform/rml/Document.h"
#include "platform/rml/StyleSheet.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class StyleUtilsTest : public WidgetFixture {
protected:
    StyleUtilsTest() {
        const auto city = make<SceneBase>("City");
        SceneManager::GetInstance().addScene(city);
        SceneManager::GetInstance().setActiveScene(city);
        // The two files share a selector and differ in colour, so the colour of an element tells
        // which one was read.
        client.writeContent("sale.rcss", ".sale { color: #ff0000; }");
        client.writeContent("sale.tablet.rcss", ".sale { color: #00ff00; }");
        writePage("page.rml", {}, "<div id='slot'/><div id='bar'><div id='progress_bar'/></div>");
        page = Popup::LoadModal("page.rml");
    }

    // A null sheet counts as 0, so a failed combination shows up as a wrong count instead of a
    // null dereference.
    static std::size_t partsOf(const Ref<const rml::StyleSheet>& sheet) { return sheet ? sheet->parts().size() : 0; }

    Ref<rml::Document> page;
};

TEST_F(StyleUtilsTest, LinkedSheetsAreReadOncePerCache) {
    // The link inside the markup comment counts like the others: without a cache sale.rcss adds
    // two parts, with one it adds a single part, and gone.rcss adds none.
    const std::string block = R"(<link href="sale.rcss"/><!-- <link href="sale.rcss"/> --><link href="gone.rcss"/>)";
    const Ref<const rml::StyleSheet> base = rml::StyleSheet::FromText(".a { color: #000000; }");
    const std::size_t before = partsOf(base);
    EXPECT_EQ(partsOf(GameUtils::CombineStyleSheet(base, block, nullptr)), before + 2);
    StyleSheetCache cache;
    EXPECT_EQ(partsOf(GameUtils::CombineStyleSheet(base, block, &cache)), before + 1);
    // A sheet that could not be read is remembered too.
    EXPECT_TRUE(cache.contains("gone.rcss"));
    EXPECT_EQ(client.countLogged("ContentStream has no content gone.rcss"), 2);

    client.writeContent("gone.rcss", ".b { color: #000000; }");
    // Both names are in the cache by now, so the new gone.rcss is not read and, with nothing to
    // add, the result is null rather than the base.
    EXPECT_EQ(GameUtils::CombineStyleSheet(base, block, &cache), nullptr);
    EXPECT_EQ(GameUtils::CombineStyleSheet(nullptr, "<p>no links</p>", nullptr), nullptr);
}

TEST_F(StyleUtilsTest, ATabletTakesItsVariantOnly) {
    client.writeContent("plain.rcss", ".sale { color: #0000ff; }");
    const auto colourWith = [&](const char* sheet) {
        GameUtils::SetStyleAndInnerRMLWithCache(
            page->GetElementById("slot"),
            Markup::trusted(std::string("<link href=\"") + sheet + "\"/><p id='styled' class='sale'/>"));
        page->UpdateLayout();
        return page->GetElementById("styled")->GetProperty("color");
    };
    platform::Device::GetInstance().description().layout = platform::DeviceLayout::Tablet;
    EXPECT_EQ(colourWith("sale.rcss"), "#00ff00");
    // plain.rcss has no tablet file beside it, so the plain one is used.
    EXPECT_EQ(colourWith("plain.rcss"), "#0000ff");
}

TEST_F(StyleUtilsTest, ABlockSetsItsMarkupWithOrWithoutSheets) {
    const Ref<const rml::StyleSheet> before = page->GetStyleSheet();
    GameUtils::SetStyleAndInnerRMLWithCache(page->GetElementById("slot"), Markup::trusted("<p id='plain'/>"));
    // This compares pointers: a block without links must leave the page its very same sheet
    // object, not an equal copy.
    EXPECT_EQ(page->GetStyleSheet(), before);
    EXPECT_TRUE(page->GetElementById("plain"));

    StyleSheetCache cache;
    GameUtils::SetStyleAndInnerRMLWithCache(page->GetElementById("slot"),
                                            Markup::trusted(R"(<link href="sale.rcss"/><p id='styled' class='sale'/>)"),
                                            &cache);
    EXPECT_NE(page->GetStyleSheet(), before);
    EXPECT_TRUE(page->GetElementById("styled"));
    EXPECT_TRUE(client.logged("GetStyleSheet="));
}

TEST_F(StyleUtilsTest, DynamicElementsAndBarColours) {
    writePage("sale.rml", {}, "<img id='art' src='a.png' class='one'/><p id='label'>old</p>");
    const Ref<rml::Document> sale = Popup::LoadModal("sale.rml");
    // On the image, "none" removes the source and hides the element, while as a class it changes
    // nothing; on data-x it leaves an empty value. The label's text is a key that resolves to
    // "On", and an id without an element is passed over.
    renderDynamicElements(sale, R"({"art": {"img": "none", "class": "none", "alt": ""},
                                   "label": {"text": "gameutils_bonus_bool_on", "data-x": "none"}, "gone": {"text": "x"}})");
    const Ref<rml::Element> art = sale->GetElementById("art");
    EXPECT_FALSE(art->HasAttribute("src"));
    EXPECT_EQ(art->GetAttribute("style"), "display:none;");
    EXPECT_EQ(art->GetClassNames(), "one");
    EXPECT_FALSE(art->HasAttribute("alt"));
    EXPECT_EQ(sale->GetElementById("label")->GetInnerText(), "On");
    EXPECT_EQ(sale->GetElementById("label")->GetAttribute("data-x", "unset"), "");
    renderDynamicElements(sale, R"({"art": {"class": "two"}})");
    // A class is added to those already there and does not replace them.
    EXPECT_EQ(art->GetClassNames(), "one two");
    renderDynamicElements(sale, "not json");

    const Ref<rml::Element> bar = page->GetElementById("bar");
    // A threshold includes its own value: 0.5 still takes the first colour, while 0.7 is past it
    // and takes the second, whose limit is 1.0.
    updateThresholdedBarColor(bar, 0.5, {"#111111", "#222222"}, {0.5, 1.0});
    EXPECT_EQ(bar->GetElementById("progress_bar")->GetProperty("background-color"), "#111111");
    updateThresholdedBarColor(bar, 0.7, {"#111111", "#222222"}, {0.5, 1.0});
    EXPECT_EQ(bar->GetElementById("progress_bar")->GetProperty("background-color"), "#222222");
    client.expectLog("Missing color in updateThresholdedBarColor");
    // 0.7 falls under the second threshold, but the list holds one colour, so the call logs the
    // message instead of reading past the end.
    updateThresholdedBarColor(bar, 0.7, {"#111111"}, {0.5, 1.0});
}

} // namespace
} // namespace veldrane
