/*
 * Lets the player type a new name for a hero or a city, or for the empire when `type` is neither
 * of those two rename types. Loading shows the current name and wires the field to the button; the
 * click sends the name with the item, and the outcome is passed on to the functions held in the
 * page's parameters.
 */
#include "game/items/catalogue/screens/RenamePage.h"

#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"

namespace veldrane {

bool RenamePage::renamesHero() const {
    return param("type"_k) == FavorItem::kTypeRenameHero;
}

bool RenamePage::renamesCity() const {
    return param("type"_k) == FavorItem::kTypeRenameCity;
}

void RenamePage::onLoad() {
    const bool hero = renamesHero();
    const bool city = renamesCity();
    publish("getTopTitle", [hero, city] {
        return localize(hero ? "rename_hero_title" : city ? "rename_city_title" : "rename_profile_title");
    });
    std::string current;
    // A hero or city that cannot be found leaves the name empty; it does not fall through to the
    // empire's name.
    if (const Ref<Hero> shown = hero ? Hero::current() : nullptr)
        current = shown->text("name"_k);
    else if (const Ref<City> home = city ? City::current() : nullptr)
        current = home->name();
    else if (const Ref<Empire> empire = hero || city ? nullptr : Empire::current())
        current = empire->getName();
    setLocalizedText("rename_current", "rename_current_name", {{"name", current}});
    setLocalizedText("rename_rules", "rename_name_invalid");
    onClick("rename_btn", [this] { send(); });
    // Blanks are trimmed first, so a name of three spaces keeps the button disabled.
    on("name_field", "change", [this] { setEnabled("rename_btn", !strings::trim(getValue("name_field")).empty()); });
    setEnabled("rename_btn", false);
    if (const FavorItem* item = FavorItem::Get(param("item_id"_k).integer()))
        setMarkup("rename_item", markup("<img class='icon large' src='{}'/>", item->getImage()));
}

void RenamePage::send() {
    const std::string name(strings::trim(getValue("name_field")));
    if (name.empty())
        return;
    // Blocks a second click while the request is out. Only a refusal enables the button again, as
    // success takes the page away.
    setEnabled("rename_btn", false);
    NetRequest request{.controller = "inventory",
                       .action = "use_rename_item",
                       .params = {{"item_id", param("item_id"_k)}, {"buy", param("buy"_k).truthy()}, {"name", name}}};
    // The hero is looked up again here, so the id is that of the hero current at the click.
    if (renamesHero())
        if (const Ref<Hero> hero = Hero::current())
            request.params.set("hero_id"_k, hero->id());
    request.callback = guard([this](const Value& response) {
        // Read before the pop, while the page and its parameters are still in place.
        const Value callback = param("callback"_k);
        popDocument();
        if (callback.isFunction())
            callback(response);
    });
    request._onError = guard([this](const NetError& error) {
        setEnabled("rename_btn", true);
        if (const Value onError = param("_onError"_k); onError.isFunction())
            onError(error.payload);
    });
    netRequest(std::move(request));
}

} // namespace veldrane
