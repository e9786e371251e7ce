/*
 * Checks that a tile's shared line is its terrain name followed by its location, and that tapping
 * the popup's first button puts that same line on the clipboard.
 */
#include "game/social/share/ShareCoords.h"
#include "game/world/TileFixture.h"
#include "game/world/WorldUtils.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Element.h"

namespace veldrane {
namespace {

using ShareCoordsTest = TileFixture;

TEST_F(ShareCoordsTest, APlainTileIsNamedByItsTerrainAndSharedFromThePopup) {
    answerTiles({{4, Value::map()}});
    const Ref<WorldMapTile> plain = tile(4);
    ASSERT_TRUE(plain);

    const std::string line = ShareCoords::tileToString(*plain);
    const std::string where = "Location - " + WorldUtils::getCoordinateStringByTile(plain->data);
    // The strict comparison protects both substr calls below: with a shorter line the unsigned
    // subtraction would wrap round and substr would throw std::out_of_range.
    ASSERT_GT(line.size(), where.size());
    EXPECT_EQ(line.substr(line.size() - where.size()), where);
    const std::string terrain = line.substr(0, line.size() - where.size());
    // The tile is answered without fields and the test does not fix its terrain, so one of several
    // names may come. The trailing spaces belong to the names, because the cut falls directly
    // before "Location".
    constexpr std::string_view kSampleNames[] = {"Water ", "Plains ", "Forest ",    "Mountains ",
                                                 "Hills ", "Swamp ",  "Impassable "};
    EXPECT_NE(std::find(std::begin(kSampleNames), std::end(kSampleNames), terrain), std::end(kSampleNames))
        << "the line begins with \"" << terrain << "\"";

    ShareCoords::shareCoords(*plain);
    client.advance(0.1);
    ASSERT_TRUE(screen.isOpen("msg_popup.rml"));
    for (const std::string_view id : {"button_0", "button_1", "button_2"}) {
        const Ref<rml::Element> button = screen.find(id);
        ASSERT_TRUE(button) << id;
        const Ref<rml::Element> icon = button->GetFirstChild();
        ASSERT_TRUE(icon) << id;
        EXPECT_EQ(icon->GetAttribute("src"), "chat_admins_copy_icon.png") << id;
    }
    screen.tap("button_0");
    client.advance(0.1);
    EXPECT_EQ(gfx::Window::GetInstance().getClipboardText(), line);
}

} // namespace
} // namespace veldrane
