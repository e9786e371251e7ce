/*
 * Puts the data of a building's menu on the screen: the title, the strip for work in progress and
 * a row of buttons. BuildingContextUI calls initWithData on opening and at each update, and each
 * call builds the menu data anew and writes it over the existing elements. Placing the menu and
 * starting its animation are separate calls.
 */
#include "game/buildings/menu/BuildingMenuView.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "game/buildings/menu/BuildingContextUI.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

// Cells are reused, so each property is written on each call; one left out would keep the value of
// an earlier button.
void showButton(ViewModel& cell, const std::optional<BuildingMenu::Button>& button) {
    cell.child("button").setVisible(button.has_value());
    if (!button)
        return;
    ViewModel& face = cell.child("button");
    face.set("attention"_k, button->action_active);
    face.child("plate").setSrc(button->action_background);
    face.child("icon").setSrc(button->action_image.empty() ? button->action_image_v2 : button->action_image);
    face.child("label").setText(button->action_string.empty() ? "building_menu_open" : button->action_string);
    face.onClick(button->callback);
}

void showWork(ViewModel& strip, const std::optional<BuildingMenu::Work>& work) {
    strip.setVisible(work.has_value());
    if (!work)
        return;
    strip.child("work_icon").setSrc(work->action_image);
    strip.child("work_progress").set("starts"_k, work->start_time).set("ends"_k, work->end_time);
    // The remaining time is worked out here against the server's clock, so the text is as recent
    // as the last update.
    strip.child("work_time").setText(NumberFormatter::formatTimer(work->end_time - serverTime()));
    ViewModel& heroes = strip.child("work_heroes");
    heroes.setVisible(!work->heroes.empty());
    heroes.clear();
    for (const BuildingUiUtils::HeroViewModel& hero : work->heroes) {
        const Ref<ViewModel> cell = heroes.insert();
        cell->child("hero_rank").setSrc(hero.hero_rank);
        cell->child("hero_image").setSrc(hero.hero_image);
    }
}

} // namespace

// These names have to match those that the functions here pass to child() and set().
ViewDeclaration BuildingMenuView::Elements() {
    return {
        MVC::BOUNDS,
        {"menu", MVC::VISIBLE, MVC::STATE("opening")},
        {"menu_header", {"menu_title", MVC::TEXT}},
        {"work",
         MVC::VISIBLE,
         {"work_icon", MVC::IMAGE},
         {"work_progress", MVC::TEXT},
         {"work_time", MVC::TEXT},
         {"work_heroes", MVC::VISIBLE, MVC::TABLE({{"hero_rank", MVC::IMAGE}, {"hero_image", MVC::IMAGE}})}},
        {"actions", MVC::TABLE({{"button",
                                 MVC::VISIBLE,
                                 MVC::STATE("attention"),
                                 {"plate", MVC::IMAGE},
                                 {"icon", MVC::IMAGE},
                                 {"label", MVC::TEXT}}})},
    };
}

void BuildingMenuView::initWithData(const Ref<SyncedBuilding>& building) {
    const std::optional<BuildingMenu> menu = BuildingContextUI::GetViewModel(building);
    child("menu").setVisible(menu.has_value());
    if (!menu)
        return;

    const BuildingMenu::Header& header = menu->building_info;
    child("menu_header")
        .child("menu_title")
        .setText(localize("building_name_and_level", {{"name", header.name}, {"level", header.level}}));
    child("menu_header").onClick(header.callback);
    showWork(child("work"), header.current_action);

    ViewModel& actions = child("actions");
    const int count = static_cast<int>(menu->actions.size());
    // Cells are kept while their number fits, and rebuilt otherwise. With 3 cells and 4 entries
    // the table is cleared, and each pass of the loop then inserts one. Cells count from 1, the
    // entries from 0.
    if (actions.count() != count)
        actions.clear();
    for (int position = 1; position <= count; ++position)
        showButton(position <= actions.count() ? *actions.cell(position) : *actions.insert(),
                   menu->actions[position - 1]);
}

void BuildingMenuView::hangBelow(PointF anchor) {
    const SizeF screen = ZRGraphics::getDimensions();
    const double width = model().get("width"_k).number();
    const double height = model().get("height"_k).number();
    // Centres the menu on the anchor and keeps it on the screen. With a width of 200 on a screen
    // of 1000, an anchor at 50 gives 0 and one at 980 gives 800. The outer max comes last, so a
    // menu wider than the screen starts at the left edge.
    model().set("left"_k, std::max(0.0, std::min(anchor.x - width / 2, screen.w - width)));
    model().set("top"_k, std::max(0.0, std::min(anchor.y, screen.h - height)));
}

void BuildingMenuView::playIntroAnimation() {
    child("menu").set("opening"_k, true);
}

} // namespace veldrane
