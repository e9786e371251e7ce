/*
 * Checks that icons sharing a slot of the city screen give way to the most important one and
 * return when it leaves. Documents join either by name through AddLegacyDoc or through the view of
 * a bound model, and both ways compete for the same slots.
 */
#include "game/cityscene/CitySceneIcon.h"

#include "framework/ui/views/MVCView.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(CitySceneIcon, ShowsOnlyTheMostImportantIconOfASlot) {
    TestClient client({.game = true});
    Screen screen(client);
    // The lower number wins, so gift (10) hides blog (20) on the left. The free icon names no slot
    // and competes with nobody.
    defineSheet("CitySceneIcon", R"([{"id": 1, "icon_name": "blog", "slot_name": "left", "priority": 20},
        {"id": 2, "icon_name": "gift", "slot_name": "left", "priority": 10}, {"id": 3, "icon_name": "free"}])");
    client.writeContent("icon.rml", R"(<rml><head><link type="text/rcss" href="game_city_scene_icon.rcss"/></head>
        <body/></rml>)");
    const auto open = [&](std::string name) {
        const Ref<UIDocument> document = screen.open("icon.rml");
        CitySceneIcon::AddLegacyDoc(document, std::move(name));
        return document;
    };

    const Ref<UIDocument> blog = open("blog"), free = open("free"), gift = screen.open("icon.rml");
    const Ref<ViewModel> model = MVCView::Instance("city_scene_icon");
    model->bind(gift);
    model->view<CitySceneIconView>()->initCityIcon("gift");
    EXPECT_TRUE(gift->IsVisible());
    EXPECT_FALSE(blog->IsVisible());
    model->view<CitySceneIconView>()->hideCityIcon();
    EXPECT_FALSE(gift->IsVisible());
    EXPECT_TRUE(blog->IsVisible());

    // The tutorial's icon has no sheet row and still hides blog, while free stays.
    const Ref<UIDocument> tutorial = open("TutorialCitySceneIcon");
    EXPECT_FALSE(blog->IsVisible());
    EXPECT_TRUE(free->IsVisible());
    CitySceneIcon::RemoveLegacyDoc(*tutorial);
    EXPECT_TRUE(blog->IsVisible());

    // Expected before the second document arrives under a name already taken.
    client.expectLog("pre-existing icon name with \"blog\"");
    open("blog");
}

} // namespace
} // namespace veldrane
