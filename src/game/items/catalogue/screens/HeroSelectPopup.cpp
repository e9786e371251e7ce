#include "game/items/catalogue/screens/HeroSelectPopup.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/screens/ItemRows.h"
#include "game/military/heroes/Hero.h"

namespace veldrane::HeroSelectPopup {

namespace {

/// The player's heroes, one row each. Its `initWithItem` takes the item, the count to use, the use's record, the step
/// to run again once a hero is chosen and the function to call when the player gives up; the chosen hero goes into
/// the record as `hero_id`.
class HeroSelect final : public View {
public:
    static ViewDeclaration Elements() { return {}; }

private:
    void onInit() override {
        model().set("initWithItem"_k, Value::function([this](Arguments args) {
                        if (args.size() >= 6)
                            fill(args[1], args[3], args[4], args[5]);
                    }));
    }

    void fill(const Value& item, Value record, const Value& retry, const Value& onError) {
        const Subtree popup(model().getImpl());
        const FavorItem* chosen = item.as<FavorItem>().get();
        popup.setLocalizedText("title", "hero_select_title");
        popup.setLocalizedText("description", "hero_select_description",
                               {{"item_name", chosen ? chosen->localizedName() : std::string()}});
        popup.show("description");
        popup.hide("ok");
        popup.show("cancel");
        ItemRows::cancelWith(popup, onError);
        popup.removeChildren("rows");
        for (const Ref<Hero>& hero : Hero::GetAll()) {
            const int heroId = hero->id();
            const Subtree row =
                popup.append("rows", markup("<div id='hero_{}' class='row'><div class='grow'><val>{}</val></div> "
                                            "<div class='muted'><val>{}</val></div> "
                                            "<div id='pick' class='button compact primary'>btn_select</div></div>",
                                            heroId, hero->displayName(),
                                            localize("hero_select_level", {{"level", hero->getLevel()}})));
            row.onClick("pick", [this, record, retry, heroId]() mutable {
                record.set("hero_id"_k, heroId);
                close();
                if (retry.isFunction())
                    retry();
            });
        }
    }
};

} // namespace

void Register() {
    MVCView::Register<HeroSelect>("hero_select_popup");
}

} // namespace veldrane::HeroSelectPopup
