/*
 * Fills the realm page for joining or inviting and turns the player's choice into a use of the
 * realm item. Loading reads the context, sets the texts and wires the number field, its button
 * and, when joining, a list of provinces. Each choice ends in use(), which settles the toast's
 * words before the request goes out and closes the page once the answer arrives.
 */
#include "game/world/provinces/teleport/InviteRealmPage.h"

#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/world/provinces/Province.h"

#include <charconv>
#include <cstdint>

namespace veldrane {

namespace {

const FavorItem* realmItem(bool joins) {
    // The first item of the type stands for the whole type. Null means that the catalogue has
    // none, which both callers check.
    const ItemList& items = FavorItem::GetByType(joins ? FavorItem::kTypeProvinceJoin : FavorItem::kTypeProvinceInvite);
    return items.empty() ? nullptr : items.front();
}

int homeProvinceId() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->home_province_id() : 0;
}

std::optional<std::int64_t> playerNumber(std::string_view typed) {
    const std::string_view text = strings::trim(typed);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that is no digit, so the end check is what turns
    // down "42a". An empty field, "0", "-3" and a number too large for 64 bits give nothing as
    // well.
    if (error != std::errc() || end != text.data() + text.size() || number <= 0)
        return {};
    return number;
}

} // namespace

bool InviteRealmPage::joins() const {
    return param("context"_k) == "join";
}

void InviteRealmPage::onLoad() {
    const bool join = joins();
    publish("getTopTitle", [join] { return localize(join ? "invite_realm_join_title" : "invite_realm_invite_title"); });
    const std::optional<std::string> home = Province::getProvinceName(homeProvinceId());
    if (join)
        setLocalizedText("realm_intro", "invite_realm_join_intro");
    else
        setLocalizedText("realm_intro", "invite_realm_invite_intro", {{"province_name", home.value_or("")}});
    setLocalizedText("player_label", "invite_realm_player_field");
    setLocalizedText("player_btn", join ? "invite_realm_join_player_btn" : "invite_realm_invite_btn");
    if (const FavorItem* item = realmItem(join))
        setMarkup("realm_item", markup("<img class='icon large' src='{}'/>", item->getImage()));
    setVisible("realm_provinces", join);
    if (join)
        showProvinces();
    setEnabled("player_btn", false);
    on("player_field", "change",
       [this] { setEnabled("player_btn", playerNumber(getValue("player_field")).has_value()); });
    onClick("player_btn", [this, join] {
        // The field is read again at the click, so what is sent is the number typed now, not the
        // one that last enabled the button.
        const std::optional<std::int64_t> number = playerNumber(getValue("player_field"));
        if (!number)
            return;
        // Joining passes no toast text, which tells use() to word the toast from the choice
        // itself; inviting brings its own text.
        if (join)
            use({{"context", "join_user"}, {"user_id", *number}}, {});
        else
            use({{"context", "invite"}, {"user_id", *number}}, "invite_realm_invited");
    });
}

/// The provinces of the player's own realm that a city may settle in, the home marked and not offered.
void InviteRealmPage::showProvinces() {
    // Clearing the list first keeps a repeated call from doubling the rows.
    removeChildren("realm_provinces");
    const int home = homeProvinceId();
    for (const Ref<Province>& province : Province::GetAllForIsolationGroupId()) {
        if (!province->isAllowedBabyTeleport())
            continue;
        const int id = province->province_id();
        // The id makes each button's name unique, so province 7 gets "join_7" and its click joins
        // 7. The home row has no such button and therefore gets no handler below.
        const std::string button = "join_" + std::to_string(id);
        append("realm_provinces", id == home
                                      ? markup("<div class='realm_row'><span class='realm_name'>{}</span><span "
                                               "class='muted'>{}</span></div>",
                                               province->name(), localize("invite_realm_home"))
                                      : markup("<div class='realm_row'><span class='realm_name'>{}</span><div id='{}' "
                                               "class='button primary small'>{}</div></div>",
                                               province->name(), button, localize("invite_realm_join_btn")));
        if (id != home)
            onClick(button, [this, id] { use({{"context", "join_province"}, {"province_id", id}}, {}); });
    }
}

void InviteRealmPage::use(const Value& choice, DisplayText done) {
    const FavorItem* item = realmItem(joins());
    if (!item)
        return;
    // The answer comes before the records that it changes, so the toast names the place chosen, not the home read.
    if (done.empty() && choice["province_id"_k])
        done =
            DisplayText("invite_realm_joined",
                        {{"province_name", Province::getProvinceName(choice["province_id"_k].integer()).value_or("")}});
    else if (done.empty())
        done = DisplayText("invite_realm_joined_player", {{"user_id", choice["user_id"_k]}});
    UseData data;
    // The context and ids travel with the use: the handlers in TeleportItemUses.cpp read these
    // same keys to pick the request, so both sides must change together.
    data.context = choice;
    data.callback = guard([done = std::move(done), image = item->getImage()](const Value&) {
        popDocument();
        Toasts::pushToast("title_success", done, image);
    });
    // The second argument is true when the player holds none of the item.
    ItemUse::requestUseHelper(item->id(), item->getCount() <= 0, std::move(data));
}

} // namespace veldrane
