/*
 * Shows how many of one potion the hero has and handles taps on its icon. Changes to the hero or
 * the consumables lead to update(), which stores the count and repaints; onClicked() then decides
 * from that stored count whether to use a potion or open the popup for getting more.
 */
#include "game/modes/dungeon/screens/DungeonPotionIcon.h"

#include "base/Strings.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/dungeon/model/DungeonConsumable.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/store/FavorView.h"
#include "platform/rml/Element.h"

namespace veldrane {

// The potion is looked up once, here. If none is found, update() skips the count and onClicked()
// does nothing.
DungeonPotionIcon::DungeonPotionIcon(Ref<rml::Element> element, Weak<DungeonScene> scene, std::string_view itemUid,
                                     std::string imageBase, std::string onclick)
    : element(std::move(element)), scene(std::move(scene)), potion_data(FavorItem::GetByUID(itemUid)),
      image_base(std::move(imageBase)), onclick_func_str(std::move(onclick)) {}

// Subscribes first and then paints once, so the icon is right before any change arrives. stop()
// ends both subscriptions.
void DungeonPotionIcon::start() {
    _heroListener = DungeonHero::_addClassListener(guard([this] { update(); }));
    _consumableListener = DungeonConsumable::_addClassListener(guard([this] { update(); }));
    update();
    if (element)
        if (const Ref<rml::Element> tappable = element->GetElementById("dungeon_potion_icon"))
            tappable->SetAttribute("onclick", onclick_func_str);
}

void DungeonPotionIcon::stop() {
    _heroListener.disconnect();
    _consumableListener.disconnect();
}

void DungeonPotionIcon::update() {
    if (!element)
        return;
    if (potion_data) {
        updated_count = DungeonHero::getConsumableCount(potion_data->uid());
        if (const Ref<rml::Element> count = element->GetElementById("potion_count")) {
            count->SetInnerText(std::to_string(updated_count));
            count->SetClass("white_text", updated_count > 0);
            count->SetClass("red_text", updated_count == 0);
        }
    }
    // Each {} in the image base becomes glow or icon: a base of potion_{}.png with a count of 3
    // gives potion_glow.png, and with 0 potion_icon.png.
    if (const Ref<rml::Element> image = element->GetElementById("potion_image"))
        image->SetAttribute("src", strings::replaceAll(image_base, "{}", updated_count > 0 ? "glow" : "icon"));
}

// The scene is held weakly, so a tap after it is gone does nothing.
void DungeonPotionIcon::onClicked() {
    const Ref<DungeonScene> shown = scene.lock();
    if (!shown || !potion_data)
        return;
    // Tests the count from the last update() rather than asking the hero again, so the tap follows
    // what the icon shows.
    if (updated_count <= 0) {
        shown->showDungeonPotionPopup(Value{{"sub_type", potion_data->subType()},
                                            {"show_get_more", true},
                                            {"pageId", std::string(FavorView::PAGE_GET_EXPLORER_DUNGEON)},
                                            {"referrer", int(BIClientController::kReferrerExplorerDungeonPotion)}},
                                      true);
        return;
    }
    // Always the potion request itself: never a controller and action that a document names.
    DungeonScene::RequestUsePotion(Value{{"favor_sub_type", potion_data->subType()}});
}

} // namespace veldrane
