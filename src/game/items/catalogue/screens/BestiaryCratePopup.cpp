/*
 * Shows what a monster crate would do for the city and, once the player confirms, asks the server
 * to use it. onLoad looks up the crate and the rank from the parameters, then sorts the case into
 * kept, raised or recruited, which decides the text and the buttons. recruit sends the request,
 * and its answer closes the popup before the toast, the chest animation and the caller's callback
 * follow, in that order.
 */
#include "game/items/catalogue/screens/BestiaryCratePopup.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/MonsterLevelManager.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/screens/ItemRows.h"

namespace veldrane {

void BestiaryCratePopup::onLoad() {
    const FavorItem* crate = FavorItem::Get(param("item_id"_k).integer());
    const MonsterRank* rank = MonsterRank::GetByUID(param("possible_rank_uid"_k).text());
    setLocalizedText("title", crate ? crate->getName() : "item_page_bestiary");
    // Wired before the early return below, so that cancel, close and Back also work when the crate
    // or the rank is not found.
    ItemRows::cancelWith(*this, {});
    if (!crate || !rank) {
        setLocalizedText("description", "bestiary_crate_empty");
        show("description");
        onClick("ok", [this] { close(); });
        return;
    }
    setMarkup("picture", markup("<img class='icon large' src='{}'/>", rank->getImage()));
    show("picture");
    const Value names{{"monster", localize(rank->getName())}, {"rank", rank->tier()}};
    // For a crate of tier 3, a city monster at tier 3 or 5 is kept and one at tier 2 is raised.
    // With no such monster both flags are false, which is the recruit case.
    const bool kept = isKept(*rank);
    const bool raised = !kept && isRaised(*rank);
    setLocalizedText("description",
                     kept     ? "bestiary_crate_kept"
                     : raised ? "bestiary_crate_raises"
                              : "bestiary_crate_recruits",
                     names);
    show("description");
    ItemRows::append(*this, crate->uid(), comma_format(param("item_count"_k).number(1)));
    if (kept) {
        onClick("ok", [this] { close(); });
        return;
    }
    show("cancel");
    setLocalizedText("ok", raised ? "bestiary_crate_raise" : "bestiary_crate_recruit");
    onClick("ok", [this, rank] { recruit(*rank); });
}

bool BestiaryCratePopup::isKept(const MonsterRank& rank) {
    const MonsterToggle* kind = rank.toggle();
    const Ref<CityMonsterToggle> monster = kind ? CityMonsterToggle::OfKind(*kind) : nullptr;
    return monster && monster->rank_tier() >= rank.tier();
}

bool BestiaryCratePopup::isRaised(const MonsterRank& rank) {
    const MonsterToggle* kind = rank.toggle();
    const Ref<CityMonsterToggle> monster = kind ? CityMonsterToggle::OfKind(*kind) : nullptr;
    return monster && monster->rank_tier() < rank.tier();
}

void BestiaryCratePopup::recruit(const MonsterRank& rank) {
    // Stops a second tap from sending the request twice; the error handler enables the button
    // again.
    setEnabled("ok", false);
    const FavorItem* crate = FavorItem::Get(param("item_id"_k).integer());
    NetRequest request{
        .controller = "monster_march_inventory",
        .action = "use_monster_recruit_item",
        .params = {{"item_id", param("item_id"_k)}, {"buy", crate && crate->getCount() < 1}, {"rank_uid", rank.uid()}}};
    // Worked out before the request goes out, because once the city holds the new rank the same
    // test would be false and the toast would speak of a recruit. The callback keeps the address
    // of the rank, so the record must outlive the request.
    const bool raised = isRaised(rank);
    request.callback = guard([this, raised, reached = &rank](const Value& response) {
        // Fetched before close, so that the call at the end does not have to read the parameters
        // of a closed popup.
        const Value callback = param("custom_callback"_k);
        close();
        Toasts::pushToast(raised ? "bestiary_crate_raised_title" : "bestiary_crate_recruited_title",
                          DisplayText(raised ? "bestiary_crate_raised" : "bestiary_crate_recruited",
                                      {{"monster", localize(reached->getName())}, {"rank", reached->tier()}}),
                          {}, Sounds::itemChest);
        // A rank that has a reward shows its crate opening, and then what it held.
        if (!reached->chest_open_animation().empty()) {
            std::vector<std::string> steps;
            if (!reached->chest_animation().empty())
                steps.push_back(reached->chest_animation());
            MonsterLevelManager::LoadAnimation(response, steps, *reached);
        }
        if (callback.isFunction())
            callback(response);
    });
    request._onError = guard([this](const NetError&) { setEnabled("ok", true); });
    netWaitRequest(std::move(request));
}

} // namespace veldrane
