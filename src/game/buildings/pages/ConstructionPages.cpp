/*
 * Runs the two pages where work is started, one for a new building and one for an upgrade or
 * repair. On each refresh their shared base asks the subclass for an obstacle, checks the
 * requirements of the target level, then draws the rows and sets the buttons from that one result.
 * The subclasses supply the level, the context and what the start and instant buttons do. _shown
 * remembers what the rows were drawn for, so that they are rebuilt only when their make-up
 * changes. IsAtLimit also serves the build list.
 */
#include "game/buildings/pages/ConstructionPages.h"

#include "framework/core/containers/Collections.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/GameUtils.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/buildings/screens/BuildingUICommon.h"
#include "game/buildings/screens/BuildingUpgradeHelper.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/CostGate.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/rules/requirements/RequirementListUtil.h"

#include <algorithm>

namespace veldrane::ConstructionPages {

namespace {

using InstantInfo = CityBuildingViewModel::InstantUpgradeInfo;

// Decides the instant button's title, whether its price may read as free, and which call buy
// makes.
bool buysWhatIsMissing(const InstantInfo& info) {
    return info.instant_action == CityBuildingViewModel::InstantAction::UpgradeNow;
}

/// A full queue leaves the button live, since a tap on it offers the way out.
bool onlyWaitsForQueue(const RequirementResult& result) {
    // The full queue has to be the only kind of failure: with a second kind in the list the size
    // is 2 and the button is disabled.
    return result.passed() || (result.failed(RequirementKind::kBuildQueue) && result.failure->kinds.size() == 1);
}

void buyAndUse(std::string uid) {
    if (const IDisplayable* currency = Currency::GetByUID(uid))
        loadStorePopup({{"title", "favorpopup_purchase_resources"}, {"favor_type", currency->getFavorType()}});
}

void purchaseMissingItem() {
    // Each call handles one item, the first that can be bought and falls short, and asks only for
    // the shortfall: with 10 needed and 4 owned, 6. Further items wait for another call.
    for (const auto& [uid, row] : BuildingUpgradeHelper::required_items()) {
        const FavorItem* item = FavorItem::Get(uid);
        if (item && item->isPurchasable() && item->getCount() < row.need)
            return ItemPurchase::purchaseItem(item->id(), {.count = row.need - item->getCount()});
    }
}

void showGetMoreMessagePopup(int itemId) {
    const auto& messages = BuildingUpgradeHelper::show_msg_popup_uids();
    // The messages are keyed by item uid, so the id is translated first. An item without a message
    // shows nothing.
    if (const auto* message = collections::lookup(messages, FavorItem::GetItemUidByItemInfo(itemId)))
        CommonPopups::Message({.title = message->title,
                               .description = message->description,
                               .description_2 = message->description_2,
                               .nolocalize = true});
}

/// What one level gives and takes, with the buttons that start it and that buy it outright.
class ConstructionPage : public BuildingPage {
protected:
    virtual int targetLevel() const = 0;
    virtual BuildingContext context() const = 0;
    /// The key of what rules the work out whatever the player owns; empty when nothing does.
    virtual std::string_view obstacle() const = 0;
    virtual void start() = 0;
    virtual void buy(const InstantInfo& info) = 0;

    void setUp() override {
        publish("buyAndUse", buyAndUse);
        publish("purchaseItem", purchaseMissingItem);
        publish("showGetMoreMessagePopup", showGetMoreMessagePopup);
        onClick("upgrade_btn", [this] { start(); });
        onClick("instant_btn", [this] {
            // The offer is worked out again at the tap, so buy gets the current price and not the
            // last one drawn. If there is no offer any more, the tap does nothing.
            if (const std::optional<InstantInfo> info = instantInfo(check()))
                buy(*info);
        });
    }

    void refresh() override {
        const bool isOffered = obstacle().empty() && !isAtWork();
        setVisible("obstacle", !obstacle().empty());
        setLocalizedText("obstacle", obstacle());
        setVisible("offer", isOffered);
        setVisible("buttons", isOffered);
        // Clearing _shown makes the next offer rebuild its rows, even if it matches the last one
        // drawn.
        if (!isOffered)
            return _shown.reset();

        const RequirementResult result = check();
        // This has to come before showButtons, which dereferences the _shown that is filled here.
        showRequirements(result);
        showButtons(result);
    }

    // The slot is passed in because the two pages keep it under different parameters, slot_id and
    // slot.
    BuildingContextData contextData(int slot) const {
        return {.uid = kind().uid(),
                .slot_id = slot,
                .slotted_heroes = HeroesSourceContext::CreateLegacyContext().getHeroes(),
                .building = record(),
                .tile = param("tile"_k)};
    }

private:
    /// Whatever decides which rows there are.
    struct Rows {
        int level;
        bool isQueueFull;
        bool isBlocked;
        bool isSecret;

        // One differing field is enough to rebuild the rows. Owned amounts are not among the
        // fields; a change in them is written into the rows that stand.
        bool operator==(const Rows&) const = default;
    };

    RequirementResult check() const {
        // The check takes the city's cached answer about the queue, which may be seconds old.
        if (const Ref<City> city = City::current())
            city->isBuildQueueFull(true);
        return context().get_requirements(kind().uid(), targetLevel());
    }

    std::optional<InstantInfo> instantInfo(const RequirementResult& result) const {
        // An empty result hides the instant button.
        if (!BuildingUtils::AllowInstantBuild())
            return std::nullopt;
        return CityBuildingViewModel::GetInstantInfo(context().sourceContext(), kind(), targetLevel(), result);
    }

    void showRequirements(RequirementResult result) {
        using namespace RequirementKind;
        const BuildingUpgradeHelper::Page page{.building_uid = kind().uid()};
        const Rows rows{targetLevel(), result.failed(kBuildQueue), result.failed(kBuilding) || result.failed(kResearch),
                        kind().shouldHideBenefit(targetLevel())};
        // An empty _shown equals no Rows, so the first pass and the one after a reset rebuild.
        // When nothing differs, the rows are updated in place, which keeps their tap handlers; a
        // secret level has no rows to update.
        if (rows == std::exchange(_shown, rows)) {
            if (!rows.isSecret)
                BuildingUpgradeHelper::update_requirements(result, page, &document());
        } else if (rows.isSecret) {
            // Level 0 is passed in place of the target, so that the secret level's figures are not
            // given away.
            showFigures(0);
            setMarkup("requirements",
                      BuildingUpgradeHelper::hideBuildingUpgradeRequirements(
                          result, kind().uid(), localize(kind().getRequirementText(rows.level).value_or(""))));
        } else {
            // An upgrade from 3 to 4 shows both levels side by side. A new building has nothing to
            // compare with, and a repair compares its level with itself.
            showFigures(rows.level, level() > 0 ? std::optional(level()) : std::nullopt);
            setMarkup("requirements", BuildingUpgradeHelper::get_requirements(result, page, true));
            // The links are set after each rebuild, since the new markup has replaced the elements
            // that carried them.
            linkUnmetLevels(result);
        }
    }

    /// A tap on a building or a research that is still too low leads there.
    void linkUnmetLevels(const RequirementResult& result) {
        for (const auto& [uid, row] : result.resolved) {
            const Ref<rml::Element> mark = find("right_image_" + uid);
            if (!mark || row.passed ||
                (row.type != RequirementKind::kBuilding && row.type != RequirementKind::kResearch))
                continue;
            Subtree(mark->GetParentNode()).onClick("", [this, uid] {
                // The rows may have been updated in place since the link was set, so the tap
                // checks again. A requirement met in the meantime leads nowhere.
                const RequirementResult now = check();
                const RequirementRow* unmet = now.row(uid);
                const auto display = unmet && !unmet->passed ? RequirementListUtil::Process(*unmet) : std::nullopt;
                if (display && display->on_click)
                    display->on_click();
            });
        }
    }

    void showButtons(const RequirementResult& result) const {
        // A level kept a surprise tells only what it waits for: not even how long its work would take.
        const bool isSecret = _shown->isSecret;
        setVisible("build_price", !isSecret);
        const double seconds = isSecret ? 0 : kind().getReducedBuildTime(context().sourceContext(), targetLevel());
        setText("build_time", isSecret ? std::string() : NumberFormatter::formatTimer(seconds));
        setEnabled("upgrade_btn", onlyWaitsForQueue(result) && !isSecret);

        const std::optional<InstantInfo> info = instantInfo(result);
        setVisible("instant_btn", info.has_value());
        if (!info)
            return;
        const double price = collections::valueOr(info->instant_build_cost, "cur_favor");
        // A price of exactly 1 reads as free, but only for a standing building, with the feature
        // active and nothing missing to be bought along. At level 0 the same price is shown as a
        // number.
        const bool isFree = level() > 0 && price == 1 && !buysWhatIsMissing(*info) &&
                            GameFeatureProvince::isActive("FreeUpgradeNowFeature");
        setLocalizedText("instant_title", buysWhatIsMissing(*info) ? "building_buy_now" : "building_finish_now");
        setText("instant_price", isFree ? localize("building_price_free") : NumberFormatter::abbreviateNum(price));
    }

    std::optional<Rows> _shown;
};

class NewBuildingPage final : public ConstructionPage {
    void setUp() override {
        ConstructionPage::setUp();
        setLocalizedText("start_title", "builddetails_build_button");
    }

    int targetLevel() const override { return 1; }

    BuildingContext context() const override {
        return BuildingUtils::GetBuildingContext(contextData(param("slot_id"_k).integer()), isExpansion(),
                                                 BuildingUtils::kBuild);
    }

    std::string_view obstacle() const override {
        // IsAtLimit counts the city's buildings, so it is not asked about tile expansions.
        return !isExpansion() && IsAtLimit(kind()) ? "building_error_limit" : "";
    }

    void start() override { BuildingUtils::Build(context()); }

    void buy(const InstantInfo& info) override {
        // The context is built at the tap and captured with the offer, so the callback needs
        // nothing from the page.
        CostGate::ConfirmActionCosts(info.instant_build_cost, CostGate::kNotEnoughMessage,
                                     "buildrequirements_instant_build_button", [info, build = context()] {
                                         // Build with a cost is the instant form; start calls it
                                         // without one.
                                         if (buysWhatIsMissing(info))
                                             BuildingUtils::BuildNow(build, info.instant_build_cost);
                                         else
                                             BuildingUtils::Build(build, info.instant_build_cost);
                                     });
    }
};

class UpgradePage final : public ConstructionPage {
    void setUp() override {
        ConstructionPage::setUp();
        setLocalizedText("start_title",
                         kind().needs_repair() ? "building_repair_button" : "builddetails_upgrade_button");
        // The multiple upgrade goes by city slot, so expansions do not get it, nor does a repair,
        // which raises no level.
        setVisible("multi_btn", !isExpansion() && !kind().needs_repair());
        onClick("multi_btn", [this] { BuildingUtils::ShowMultiUpgrade(param("slot"_k).integer()); });
    }

    // A repair keeps the level: a damaged building at 3 targets 3, a sound one 4.
    int targetLevel() const override { return level() + (kind().needs_repair() ? 0 : 1); }

    BuildingContext context() const override {
        return BuildingUtils::GetBuildingContext(contextData(param("slot"_k).integer()), isExpansion(),
                                                 BuildingUtils::kUpgrade);
    }

    std::string_view obstacle() const override {
        if (level() == 0)
            return "building_error_empty_slot";
        // With a top level of 10, a sound building at 10 targets 11 and is stopped, while a
        // damaged one targets 10 and can still be repaired.
        return targetLevel() > kind().getMaxLevel() ? "building_error_top_level" : "";
    }

    void start() override {
        afterWarnings([](const BuildingContext& upgrade) {
            BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
        });
    }

    void buy(const InstantInfo& info) override {
        afterWarnings([info](const BuildingContext& upgrade) {
            if (buysWhatIsMissing(info))
                BuildingUtils::UpgradeNow(upgrade, info.instant_build_cost);
            else
                BuildingUtils::InstantUpgrade(upgrade, info.instant_build_cost);
        });
    }

    // The action runs from the callback given to the warnings, and its context is built only then,
    // so it carries the record as it stands after the wait.
    void afterWarnings(std::function<void(const BuildingContext&)> action) {
        BuildingUICommon::ShowUpgradeWarningPopups(kind().uid(), level(), guard([this, action] { action(context()); }));
    }
};

} // namespace

// Both page classes are local to this source file, so registering them here is what ties them to
// their documents.
void Register() {
    Documents::Register<NewBuildingPage>(BuildingUtilsVariant::NEW_BUILDING_PAGE.document);
    Documents::Register<UpgradePage>(BuildingUtilsVariant::UPGRADE_BUILDING_PAGE.document);
}

bool IsAtLimit(const BuildingBase& kind) {
    const Ref<City> city = City::current();
    // Without a city there is nothing to count, so no limit is reported.
    if (!city)
        return false;
    const double limit = city->getBuildingLimit(kind.uid());
    // A negative limit means that there is none. Otherwise reaching it is enough: 2 standing with
    // a limit of 2 is at the limit, and a limit of 0 rules the kind out from the start.
    return limit >= 0 && city->countForBuilding(kind.uid()) >= limit;
}

} // namespace veldrane::ConstructionPages
