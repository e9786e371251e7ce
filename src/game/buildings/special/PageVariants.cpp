/*
 * Supplies the parts of the watchtower, bestiary and oracle temple pages that differ by
 * deployment. The functions keep no state of their own: the bestiary's list is stored in its
 * document's scope, where each call finds it again. Taps travel from the list as events, are
 * turned into calls of the page's published scripts, and may come back here, as
 * `showBenefitsClicked` does to open a popup.
 */
#include "game/buildings/special/PageVariants.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/special/MonsterListView.h"
#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/MonsterScreens.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/store/EmbeddedContextualBanner.h"
#include "game/store/FavorView.h"

namespace veldrane {

namespace {

constexpr Key kMonsterListSlot = "v_monster_list"_k;

// Uses the highest level the city has of the building. If the building is not defined, the page's
// description stays as it was.
void describeBestiary(const DocumentController& page) {
    if (const Building* kind = Building::GetByUID(MonsterToggle::kBuildingUid))
        page.setLocalizedText("description",
                              kind->getDescription(City::current()->highestLevelForBuilding(kind->uid())));
}

// The handlers keep a reference to the document, so it must outlive the list.
void forwardTaps(ViewModel& list, UIDocument& document) {
    list.addEventHandler(MonsterListEvents::EGG_CLICK, [&document](const Value& event) {
        callScript(&document, "hatchEgg", event["monster_toggle"_k]);
    });
    list.addEventHandler(MonsterListEvents::MONSTER_CLICK, [&document](const Value& event) {
        const Value monster = event["monster_toggle"_k];
        // The event carries only the kind of monster, so the city's own one is looked up at the
        // time of the tap and its current level is used. A kind the city lacks is passed on with
        // level 0.
        const auto owned = CityMonsterToggle::Get(City::current()->id(), monster["id"_k].integer());
        callScript(&document, "showBenefitsClicked", owned ? owned->current_level() : 0, monster);
    });
    list.addEventHandler(MonsterListEvents::FAVORITE_CLICK, [&document](const Value& event) {
        callScript(&document, "onClickedFavorite", event["monster_toggle"_k]["id"_k]);
    });
}

// The first call for a document builds the list and later ones return it. Publishing it under the
// key is what prevents a second list, with its own handlers, from being appended on the next
// render.
Ref<MonsterListView> monsterListOf(DocumentController& page) {
    Ref<ViewModel> list = page.document().GetScope()[kMonsterListSlot].as<ViewModel>();
    if (!list) {
        describeBestiary(page);
        list = PageView::BindView(page.appendComponent("toggle_rows", MonsterListView::kName).root(),
                                  MonsterListView::kName);
        forwardTaps(*list, page.document());
        page.publish(kMonsterListSlot, Value(list));
    }
    return list->view<MonsterListView>();
}

} // namespace

int BuildWatchtowerDetailVariant::setLineClass(int lineCount, rml::Element& line) {
    line.AddClass(lineCount % 2 != 0 ? lineDarkClass : lineLightClass);
    return lineCount + 1;
}

namespace BuildBestiaryUpgradeVariant {

void renderPage(DocumentController& page) {
    monsterListOf(page)->update();
}

void onTabChange(DocumentController& page, std::string_view tabId) {
    // `setTab` only records the choice, so the render has to follow it. Any id other than
    // "favorite" gives the full list.
    monsterListOf(page)->setTab(tabId);
    renderPage(page);
}

// Both popups get the same parameters, but only the older one is given its title here.
void showBenefitsClicked(const CountMap& benefits, int currentLevel, const MonsterToggle& monster) {
    Value params{{"benefits", Counts::toValue(benefits)}, {"level", currentLevel}, {"monster_toggle", &monster}};
    if (GameFeatureProvince::isActive("MonsterUnlockV2Feature")) {
        PageView::LoadModal("toggle_benefits_popup", params);
    } else {
        params.set("title"_k, monster.getName());
        Popup::LoadModal(MonsterToggleBenefitsPopupVariant::kDocument, params);
    }
}

} // namespace BuildBestiaryUpgradeVariant

// The tier makes no difference: the row is just the monster's name in the player's language.
std::string BestiaryCrateRewardsPopupVariant::GetMonsterRows(int, std::string_view monsterNameKey) {
    return localize(monsterNameKey);
}

namespace OracleBuildingHelper {

Ref<EmbeddedContextualBanner> loadBanner(const Ref<rml::Element>& element) {
    return EmbeddedContextualBanner::Create(BIClientController::kReferrerEmbeddedFeatureOracleTemple, element,
                                            FavorView::PAGE_EMBEDDED_FEATURE_ORACLE_TEMPLE);
}

// The answer goes to the callback alone; nothing is stored here.
void requestData(DocumentController& page, NetCallback callback) {
    page.netRequest({.controller = "craft",
                     .action = "get_all_ingredients",
                     .callback = std::move(callback),
                     ._noqueue = true,
                     ._quietreq = true});
}

void showBuffActivationToast(const FavorItem& item) {
    Toasts::pushToast("item_convert_success", localize(item.toastText()), item.getImage(), {}, {}, item.uid());
}

} // namespace OracleBuildingHelper

} // namespace veldrane
