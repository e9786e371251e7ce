#include "game/buildings/pages/Register.h"

#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/goto/BuildingGotoDestination.h"
#include "game/buildings/menu/BuildingMenuView.h"
#include "game/buildings/menu/ContextSheets.h"
#include "game/buildings/menu/InvasionIndicator.h"
#include "game/buildings/pages/BuildListPage.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/buildings/pages/ConstructionPages.h"
#include "game/buildings/pages/InformationPage.h"
#include "game/buildings/pages/SpecialPages.h"
#include "game/buildings/screens/BuildingUICommon.h"
#include "game/buildings/screens/BuildingUpgradeHelper.h"
#include "game/buildings/screens/PageRegistry.h"
#include "game/buildings/special/CityBanner.h"
#include "game/buildings/special/MonsterListView.h"
#include "game/buildings/special/UnitSliderView.h"
#include "game/city/monsters/MonsterScreens.h"

namespace veldrane::BuildingPages {

namespace {

constexpr std::string_view kGeneralPage = "build_general_page.rml";

/// The views that openers push. A feature that has one of its own names it again.
constexpr std::string_view kPageViews[] = {
    "build_city_market_upgrade",
    "build_arcanaeum_upgrade",
    "build_vanity_upgrade",
    "build_garrison_upgrade",
    "build_commanders_hall_upgrade",
    "build_runecast_hall_upgrade",
    "build_barracks_convert_hall_upgrade",
    "build_oracletemple_upgrade",
    "build_troop_promo_hall_upgrade",
    "build_fishing_hut_upgrade",
    "build_convert_lab_upgrade_v2",
    "build_pantheon_v2",
    "build_missile_silo_upgrade",
    "build_fuel_extractor_upgrade",
};
constexpr std::string_view kPopupViews[] = {"minigame_attack_popup"};
/// The views of the popups of a level won in a fight or by recruiting, whose documents have controllers of their own.
constexpr std::string_view kUnlockActionViews[] = {"city_attack_popup", "recruit_popup"};
/// The newer popup of a monster's benefits, which shows what the older one does.
constexpr std::string_view kMonsterBenefitsView = "toggle_benefits_popup";

// An empty declaration, for views that are registered by name without elements of their own.
ViewDeclaration noElements() {
    return {};
}

void registerStandIns() {
    for (const PageRegistry::Entry& entry : PageRegistry::All()) {
        // An entry without a document name has nothing to stand in for, so it is passed over.
        if (!entry.rml_name.empty())
            Documents::RegisterStandIn(entry.rml_name, kGeneralPage);
    }
    for (const std::string_view view : kPageViews) {
        MVCView::Register(view, noElements);
        // Documents are registered by file name, not by view name, so the view's name is
        // translated first.
        Documents::RegisterStandIn(MVCView::GetViewFilename(view), kGeneralPage);
    }
    for (const std::string_view view : kPopupViews) {
        MVCView::Register(view, noElements);
        // These popups get a placeholder with the `coming_soon` key, not the general page.
        Documents::RegisterPlaceholder(MVCView::GetViewFilename(view), "coming_soon");
    }
    for (const std::string_view view : kUnlockActionViews)
        MVCView::Register(view, noElements);
    MVCView::Register(kMonsterBenefitsView, noElements);
    Documents::RegisterStandIn(MVCView::GetViewFilename(kMonsterBenefitsView),
                               MonsterToggleBenefitsPopupVariant::kDocument);
    // The resource page and the dynamic page both lead to the one information document, whose
    // controller chooses the tables itself.
    Documents::RegisterStandIn(BuildingUtilsVariant::kResourceInfoPage, BuildingUtilsVariant::kInfoPage);
    Documents::RegisterStandIn(BuildingUtilsVariant::kDynamicInfoPage, BuildingUtilsVariant::kInfoPage);
}

/// Shows whichever of these it is given, and otherwise what its document says.
void loadNotice(DocumentController& popup) {
    for (const std::string_view field : {"title", "description", "message", "top_desc", "bottom_desc"}) {
        if (const Value text = popup.param(field))
            popup.setLocalizedText(field, text);
    }
    // Callers may name the picture `banner` or `banner_image`; the first is preferred.
    popup.setImage("banner", popup.param("banner"_k).text(popup.param("banner_image"_k).text()));
    popup.closeOnClick("close");
    // A question needs both the caller's `two_btns` and a `no` element in the document. If either
    // is missing, the popup becomes a plain notice with one answer.
    if (!popup.param("two_btns"_k).truthy() || !popup.find("no")) {
        // A notice may lead somewhere once read, as a locked treasury deposit leads to the store.
        popup.onClick("ok", [&popup, then = popup.param("on_click"_k)] {
            // The popup closes before the follow-up runs, so whatever that opens comes after the
            // notice has been told to go. A value that is not a function is ignored, and the
            // button then just closes.
            popup.close();
            if (then.isFunction())
                then();
        });
        return;
    }
    // A question: No closes, Yes closes and then answers.
    popup.show("no");
    popup.setLocalizedText("ok", "btn_yes");
    popup.closeOnClick("no");
    // The answer is read while the popup loads and kept by the handler, so it is at hand after the
    // close. Only `yes_func` is called; No reports nothing.
    popup.onClick("ok", [&popup, answer = popup.param("yes_func"_k)] {
        popup.close();
        if (answer.isFunction())
            answer();
    });
}

// Starts as an ordinary notice, then sets `cancel` and `ok` to pass a number to the caller's
// `callback`: 0 for cancel, 1 for ok. These handlers are set after loadNotice, which also gives
// `ok` one.
void loadBannerWarning(DocumentController& popup) {
    loadNotice(popup);
    const auto answer = [&popup](int button) {
        return [&popup, button, callback = popup.param("callback"_k)] {
            popup.close();
            callback(button);
        };
    };
    popup.onClick("cancel", answer(0));
    popup.onClick("ok", answer(1));
}

} // namespace

void Register() {
    BannerPopupData::Subclass();
    ContextAction::Subclass();
    ContextGroup::Subclass();
    CityBanner::_subclass();
    CityBannerActivation::_subclass();
    CityBannerPreset::_subclass();
    GotoManager::Register<BuildingGotoDestination>();
    BuildingUpgradeHelper::RegisterHandlers();

    MVCView::Register<BuildingMenuView>(BuildingMenuView::kName);
    MVCView::Register<InvasionIndicator>(InvasionIndicator::kName);
    MVCView::Register<MonsterListView>(MonsterListView::kName);
    MVCView::Register<UnitSliderView>(UnitSliderView::kName);

    registerStandIns();
    Documents::Register<GeneralBuildingPage>(kGeneralPage);
    Documents::Register<BuildListPage>("build_list.rml");
    Documents::Register<InformationPage>(BuildingUtilsVariant::kInfoPage);
    ConstructionPages::Register();
    SpecialPages::Register();

    // These differ only in their documents; the loader copes with elements and parameters that
    // just some of them use.
    for (const std::string_view notice : {"building_comingsoon_popup.rml", "build_popup_no_image.rml",
                                          "unlock_popup.rml", "unlock_empire_banner_popup.rml"})
        Documents::Register(notice, loadNotice);
    Documents::Register(BuildingUICommon::kBannerWarning, loadBannerWarning);
}

} // namespace veldrane::BuildingPages
