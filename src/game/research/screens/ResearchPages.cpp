/*
 * Builds the screens on which a player looks at a research, starts it, buys it outright, speeds it
 * up or donates to it. The details page centres on one refresh, which runs on load and again on
 * research or resource signals. It works out the level, requirements, costs and price anew from
 * the shared records, and hands over to the mastered page once no level is left. The mastered page
 * and the information popup draw on the same bonus data, while the node popup shows the level its
 * opener passes in. The variant functions hold the checks, prices and texts that these screens
 * call, and the page names must be registered before anything opens them.
 */
#include "game/research/screens/ResearchPages.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/utils/PopupUtils.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/CityResource.h"
#include "game/city/bars/CityResourceBar.h"
#include "game/city/timers/Timer.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/FavorBar.h"
#include "game/items/icons/ItemDenom.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/research/ResearchRequirementRows.h"
#include "game/research/ResearchSpeedups.h"
#include "game/research/ResearchUnlockManager.h"
#include "game/rules/requirements/Requirements.h"
#include "game/rules/screens/RequirementRows.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

// Built afresh at each call, so requirements, times and prices follow the hero and city that are
// current at that moment.
HeroesSourceContext currentSource() {
    return HeroesSourceContext({Hero::current()}, City::current());
}

/// The academy that runs the research: the page's own building, else the city's highest academy.
int academySlot(const Value& params) {
    // Both the building and its slot must be present for the page's own building to count; a
    // building without a slot falls through to the city's academy.
    if (params["building"_k].isPresent() && params["building"_k]["slot"_k].isPresent())
        return params["building"_k]["slot"_k].integer();
    const Ref<City> city = City::current();
    const HighestBuilding academy =
        city ? city->getHighestLevelBuildingWithUID(Building::kAcademyUid) : HighestBuilding();
    // With no city, or a city without an academy, the slot is 0.
    return academy.building ? academy.building->slot() : 0;
}

// Takes the level the player has now, not the one to come: the info holds that level's bonuses as
// current and the following level's as next.
void fillBenefits(const Subtree& page, std::string_view researchUid, int level) {
    const ResearchInfoUtil::RankUpInfo info = ResearchInfoUtil::GetRankUpInfo(researchUid, level);
    // A level may give a bonus that the one before it did not, or leave one out: each row pairs the two amounts of
    // one bonus.
    const auto amountOf = [](const std::vector<ResearchInfoUtil::BonusLine>& lines, const std::string& name) {
        // A bonus missing on one side gives an empty string, so its cell stays blank instead of
        // showing a zero.
        const auto found = std::ranges::find(lines, name, &ResearchInfoUtil::BonusLine::name);
        return found == lines.end() ? std::string() : found->amount;
    };
    // Collects each bonus name once, the next level's first, then those that only the current
    // level has. With A 5% and B 2% now, and A 7% and C 1% next, the order is A, C, B, and the
    // rows read A 5% to 7%, C blank to 1%, B 2% to blank.
    std::vector<std::string> names;
    for (const auto* lines : {&info.next, &info.current}) {
        for (const ResearchInfoUtil::BonusLine& line : *lines) {
            if (std::ranges::find(names, line.name) == names.end())
                names.push_back(line.name);
        }
    }
    Markup rows;
    for (const std::string& name : names)
        rows += markup("<div class='benefit_row hbox'><div class='benefit_name'>{}</div>"
                       "<div class='benefit_now'>{}</div><div class='benefit_next'>{}</div></div>",
                       name, amountOf(info.current, name), amountOf(info.next, name));
    page.setMarkup("benefits", rows);
    // A research that gives no bonus of its own, such as one that allows territory buildings, shows no empty heading.
    page.setVisible("benefits_heading", !info.current.empty() || !info.next.empty());
}

// The scope decides whose record counts: the alliance's shared level or the player's own. Asking
// the wrong one would give the level of an unrelated record.
int playerLevel(const Research& research) {
    return research.scope() == Research::kScopeAlliance ? AllianceResearch::GetLevel(research.uid())
                                                        : EmpireResearch::GetLevel(research.uid());
}

void openInformation(std::string_view researchUid) {
    pushDocument(ResearchInformationPopupVariant::kDocument, {{"uid", std::string(researchUid)}});
}

} // namespace

// The hooks of the research details page in this build.

RequirementResult ResearchDetailsVariant::checkResearchRequirements(const SourceContext& source,
                                                                    std::string_view researchUid, int level,
                                                                    bool display, bool withoutqueue) {
    // The first check covers everything, costs included, and is the answer whenever display is
    // false. Callers that decide whether a study may start or be bought pass false for that
    // reason.
    RequirementResult result = Requirements::checkResearchRequirements(
        source, researchUid, level, {.withoutqueue = withoutqueue, .nonZeroRequirements = true});
    // For display, an unmet prerequisite research triggers a second check without resources and
    // items, so the list shows what stands in the way before it asks for payment.
    if (display && result.failed(RequirementKind::kResearch))
        result = Requirements::checkResearchRequirements(
            source, researchUid, level,
            {.withoutqueue = withoutqueue, .withoutresource = true, .withoutitem = true, .nonZeroRequirements = true});
    return result;
}

// Tells whether premium currency can clear what is missing. Lacking resources alone gives true;
// lacking resources and a building gives false, as does a failure marked as not purchasable. A
// result that passed also gives false, so a caller must test passed() beside this, as the page's
// refresh does.
bool ResearchDetailsVariant::GetResearchNowCondition(const RequirementResult& result) {
    if (!result.failure)
        return false;
    const RequirementFailure& failure = *result.failure;
    const bool buysSomething = failure.has(RequirementKind::kResources) || failure.has(RequirementKind::kItem);
    // A failure that does not say whether it is purchasable counts as purchasable.
    return buysSomething && !failure.has(RequirementKind::kBuilding) && !failure.has(RequirementKind::kResearch) &&
           failure.purchasable.value_or(true);
}

// The level is told in words alone, and the progress element is hidden at any level, studied or
// not.
void ResearchDetailsVariant::UpdateResearchProgress(const Subtree& page, int level, int /*max*/) {
    if (level <= 0)
        page.setLocalizedText("research_pt_ratio", "researchdetails_not_yet_researched");
    else
        page.setLocalizedText("research_pt_ratio", "researchtree_level", {{"level", level}});
    page.hide("research_prog");
}

// Called once on load; the page's refresh does not touch these two elements, so they stay hidden
// from then on.
void ResearchDetailsVariant::InstantResearchFrameDisplayDefault(const Subtree& page) {
    page.hide("building_timers");
    page.hide("instant_btn");
}

void ResearchDetailsVariant::HideSpeedupButtons(const Subtree& page) {
    page.hide("speedtimer_btn_container");
}

// The price has two parts: one for the study's time and one for each resource the city is short
// of. It must be worked out for the level to be reached, not the one already held.
double ResearchDetailsVariant::ResearchNowPrice(const SourceContext& source, const Research& research, int level) {
    const double time = Research::GetModifiedResearchTime(source, research.uid(), level);
    // A time at or below the free limit costs a flat 1 instead of going through the speed-up
    // tiers; a longer one is priced by the tiers of this level.
    double price = time <= Research::FREE_RESEARCH_TIME
                       ? 1
                       : ItemCosts::GetSpeedupFavorCosts(time, research.speedupTiers(level)).costs["cur_favor"];
    const Ref<City> city = City::current();
    for (const auto& [uid, cost] : research.getResearchCosts(source, level)) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        // Only the shortfall is priced: a cost of 500 with 300 in the city adds the price of 200,
        // and with 600 in the city adds nothing. Without a city the whole cost counts as missing.
        const double missing = cost - (city ? city->getResourceByUID(uid) : 0);
        if (currency && missing > 0)
            price += ItemCosts::GetFavorCostsForValue(currency->getFavorType(), missing).costs["cur_favor"];
    }
    return price;
}

namespace {

/// Where a research level is started, bought at once, or sped up while it runs.
class ResearchDetailsPage final : public DocumentController {
    // Sets the page up in a fixed order: the research, the row list, the buttons and listeners,
    // then the first refresh. An unknown uid closes the page before any listener is attached,
    // which matters because the methods below use _research without testing it.
    void onLoad() override {
        _uid = param("uid"_k).text();
        _research = Research::GetByUID(_uid);
        if (!_research) {
            close();
            return;
        }
        setText("title", param("title"_k).truthy() ? param("title"_k) : Value(_research->localizedName()));
        setMarkup("research_image", ItemDenom::GenerateResearchImageRML(_research->values(), _research->getImage()));
        // Must exist before the row hooks and the refresh below, since both reach into this
        // optional.
        _rows.emplace(find(ResearchDetailsVariant::GetRequirementsContainer()), [this] { close(); });
        ResearchDetailsVariant::InstantResearchFrameDisplayDefault(*this);
        onClick("research_btn", [this] { start(); });
        onClick("research_now_btn", [this] { researchNow(); });
        onClick("speedup_btn", [this] { speedUp(); });
        onClick("info_btn", [this] { openInformation(_uid); });
        closeOnClick("close");
        // Studies, donations and resource changes all alter what the page may offer, so each of
        // these signals runs the same full refresh instead of a partial update.
        listenTo<EmpireResearch>([this] { refresh(); });
        listenTo<AllianceResearch>([this] { refresh(); });
        listenTo<CityResource>([this] { refresh(); });
        // The donation hooks are set ahead of the first refresh, so the first rows drawn already
        // carry their buttons and details. A player's own research gets neither.
        if (forAlliance()) {
            _rows->setRowButtons([this](const RequirementRow& row) { return donationButton(row); });
            _rows->setRowDetails([](const RequirementRow& row) { return donationDetail(row); });
        }
        // A player who keeps more than one premium currency sees them all here, beside the premium price.
        FavorBarUtil::Bind(document());
        _favorBar.emplace(within("favor_bar"), FavorBarModel::GetInstance());
        // Paired with disableUpdates() in onUnload().
        _favorBar->enableUpdates();
        refresh();
    }

    void onUnload() override {
        // The bar is empty when onLoad() closed the page early for an unknown uid.
        if (_favorBar)
            _favorBar->disableUpdates();
    }

    /// The alliance's research is not started by one member: its members donate toward each level's costs, and the
    /// level is reached once they are all paid.
    bool forAlliance() const { return _research->scope() == Research::kScopeAlliance; }
    // Read anew at each call and never cached, so a level gained while the page is open shows at
    // the next refresh.
    int level() const { return playerLevel(*_research); }
    Ref<EmpireResearch> record() const { return EmpireResearch::Get(_research->id()); }
    // A missing record means not running, in both scopes. The player's own study must also have an
    // end time and be active.
    bool running() const {
        if (forAlliance()) {
            const Ref<AllianceResearch> shared = AllianceResearch::GetForAlliance(_research->id());
            return shared && shared->isResearching();
        }
        const Ref<EmpireResearch> own = record();
        return own && own->ends() && own->isActive();
    }

    /// One donation pays the level row's share of a cost, never more than is still missing.
    double donationOf(const RequirementRow& row) const {
        // With a need of 1005 and a share of 0.25, a donation is 251.25 rounded up to 252. If 900
        // are already given, only 105 are missing and the donation is 105; if more than the need
        // is given, the outer max keeps it at 0. A row without an amount counts as nothing given.
        const double missing = row.need - row.have.value_or(0);
        const double share = AllianceResearchUtils::getDonationPercentage(_research->levelData(level() + 1));
        return std::max(0.0, std::min(missing, std::ceil(row.need * share)));
    }

    // The donation helpers know items under a different key than the requirement rows do; other
    // kinds keep their name. Both row hooks must go through here before they ask about a row.
    static std::string donationKind(const RequirementRow& row) {
        return row.type == RequirementKind::kItem ? "pi" : row.type;
    }

    /// A cost of the alliance's research counts what its members have given, not what the player holds: the row
    /// says both, so that a full granary beside an unmet cost reads as a gift still to make.
    static std::optional<std::string> donationDetail(const RequirementRow& row) {
        const std::string kind = donationKind(row);
        if (!AllianceResearchUtils::isDonatable(kind) || !row.have)
            return std::nullopt;
        const std::optional<double> owned = AllianceResearchUtils::getDonatableOwnedAmount(
            AllianceResearchUtils::getDonatableDefinition(row.uid, kind), kind);
        // What is given is rounded down and what is needed is rounded up, so an unmet cost never
        // reads as met: 99.6 of 100 shows as 99 of 100. An unknown holding shows as 0.
        return localize("research_details_donated", {{"have", comma_format(std::floor(*row.have))},
                                                     {"need", comma_format(std::ceil(row.need))},
                                                     {"owned", comma_format(std::floor(owned.value_or(0)))}});
    }

    // Returning nothing leaves the row without a button, while a button that cannot be used now is
    // still returned but disabled.
    std::optional<RequirementRows::RowButton> donationButton(const RequirementRow& row) {
        const std::string kind = donationKind(row);
        // While the alliance's queue is full, this research among them, its costs wait for a free place.
        if (row.passed || !AllianceResearchUtils::isDonatable(kind) || AllianceResearchUtils::isResearchQueueFull())
            return std::nullopt;
        const double amount = donationOf(row);
        const std::optional<double> owned = AllianceResearchUtils::getDonatableOwnedAmount(
            AllianceResearchUtils::getDonatableDefinition(row.uid, kind), kind);
        // Enabled only if the player holds the whole donation and no other is under way: with 252
        // to give and 251 held, it shows but cannot be pressed. The uid is copied into the handler
        // because the press comes after this row reference is gone.
        return RequirementRows::RowButton{
            .label = localize("research_details_donate", {{"amount", comma_format(amount)}}),
            .enabled = amount > 0 && owned.value_or(0) >= amount && !AllianceResearchUtils::hasDonationInProgress(),
            .onClick = [this, uid = row.uid] { donate(uid); }};
    }

    // The in-progress flag lives in the alliance helpers, not in this page, and donationButton()
    // reads it there. It is therefore set before the request goes out.
    void donate(const std::string& uid) {
        AllianceResearchUtils::setDonationInProgress(true);
        const auto done = guard([this] {
            AllianceResearchUtils::setDonationInProgress(false);
            refresh();
        });
        // The request names the research and the cost but carries no amount; the figure on the
        // button is for display. Answer and error share one handler.
        netRequest({.controller = "allianceresearch",
                    .action = "donate",
                    .params = {{"research_id", _research->id()}, {"uid", uid}},
                    .callback = [done](const Value&) { done(); },
                    ._onError = [done](const NetError&) { done(); }});
        // Draws the rows again while the flag is set, which disables the donate buttons as soon as
        // one is pressed.
        refresh();
    }

    // The single place that brings the page up to date. It may run many times, from load,
    // listeners and donations, so it sets both the shown and the hidden state of what changes.
    void refresh() {
        // The level just reached may be the last one, by a donation, a study's end or a speed-up while the page
        // shows: the page gives way to the research's mastered page, which has no next level to offer.
        if (!running() && level() >= Research::MaxLevelForResearch(_uid)) {
            // Several signals can arrive before the deferred step runs; the flag makes sure the
            // mastered page is pushed once.
            if (!_masteredShown) {
                _masteredShown = true;
                // Deferred so that the page does not close inside the onLoad() or listener call
                // that led here. The values for the next page are gathered before close(), as they
                // come from this page.
                after(0, [this] {
                    const Value shown = {{"uid", _uid}, {"title", param("title"_k)}};
                    close();
                    pushDocument("research_mastered.rml", shown);
                });
            }
            return;
        }
        // Time, requirements and price are asked for the next level, whereas the progress text and
        // the benefits take the current one. The test above guarantees that a next level exists
        // unless one is running.
        const int next = level() + 1;
        const HeroesSourceContext source = currentSource();
        ResearchDetailsVariant::UpdateResearchProgress(*this, level(), Research::MaxLevelForResearch(_uid));
        fillBenefits(*this, _uid, level());
        setText("research_time", NumberFormatter::formatTimer(Research::GetModifiedResearchTime(source, _uid, next)));
        // Checked for display, so costs may be left out of this result; the premium check further
        // down needs its own.
        RequirementResult result = ResearchDetailsVariant::checkResearchRequirements(source, _uid, next, true, false);
        ResearchRequirementRows::ShowHeroLevelNeed(result);
        _rows->show(result);
        const bool busy = running();
        if (busy) {
            show("speedtimer_btn_container");
            setLocalizedText("running_text",
                             forAlliance() ? "research_details_alliance_running" : "research_details_running");
            // A player's own study can always be sped up here, while the alliance's depends on a
            // feature switch.
            setVisible("speedup_btn",
                       !forAlliance() || GameFeatureProvince::isActive("AllianceResearchSpeedupFeature"));
        } else {
            ResearchDetailsVariant::HideSpeedupButtons(*this);
        }
        // The members paid for the level under way, so its costs are no longer theirs to give toward.
        const bool paid = busy && forAlliance();
        setVisible("takes_heading", !paid);
        setVisible("mid_div", !paid);
        setVisible("donation_info", forAlliance());
        // The alliance's page ends here: it has no start or buy step, so no premium price is
        // worked out and _price keeps its initial 0.
        if (forAlliance()) {
            AllianceResearchUtils::setUpDonationInfo(&document(), _research);
            hide("footer");
            return;
        }
        setVisible("footer", !busy);
        setEnabled("research_btn", result.passed());
        // Checked again with display off, because GetResearchNowCondition() must see the missing
        // resources and items that the list may have dropped.
        const RequirementResult buying =
            ResearchDetailsVariant::checkResearchRequirements(source, _uid, next, false, false);
        // A player who can pay all costs may buy too, and then pays for the time alone.
        const bool canBuy = buying.passed() || ResearchDetailsVariant::GetResearchNowCondition(buying);
        setEnabled("research_now_btn", canBuy);
        // Kept so that researchNow() sends the very price the player was shown.
        _price = ResearchDetailsVariant::ResearchNowPrice(source, *_research, next);
        setText("instant_price", NumberFormatter::abbreviateNum(_price));
    }

    // Checks the requirements again at the press, as the city may have changed since the last
    // refresh, and does nothing if they no longer pass.
    void start() {
        const int next = level() + 1;
        const HeroesSourceContext source = currentSource();
        if (!ResearchDetailsVariant::checkResearchRequirements(source, _uid, next, false, false).passed())
            return;
        const double seconds = Research::GetModifiedResearchTime(source, _uid, next);
        // Read once, so the start and end derive from the same moment: a study of 600 seconds
        // begun at 1000 ends at 1600.
        const double now = serverTime();
        // The expected record carries the same two times under both pairs of keys, so a change to
        // one pair must be made to the other.
        ResearchDetailsVariant::ReqResearch(*_research, Value::map(), academySlot(param("params"_k)),
                                            {{"level", next},
                                             {"starts", now},
                                             {"ends", now + seconds},
                                             {"start_time", now},
                                             {"completion_time", now + seconds}},
                                            next);
        // Fetched before close(), since it is a parameter of this page, and called after it, so
        // that the caller's code runs with the page already closing. Neither step waits for the
        // server's answer.
        const Value callback = param("research_callback"_k);
        close();
        if (callback.isFunction())
            callback();
    }

    // Unlike start(), this keeps the page open until the answer arrives, then closes it and passes
    // the answer on. It also reads its callback from a different parameter, so an opener that
    // wants to hear of both must supply both.
    void researchNow() {
        const int next = level() + 1;
        const Value callback = param("callback"_k);
        waitRequest("research_now_btn", {.controller = "city",
                                         .action = "research_now",
                                         .params = {{"research_id", _research->id()},
                                                    {"level", next},
                                                    {"building_slot_id", academySlot(param("params"_k))},
                                                    {"favor_costs_json", json::encode({{"cur_favor", _price}})}},
                                         .callback = [this, callback](const Value& answer) {
                                             close();
                                             if (callback.isFunction())
                                                 callback(answer);
                                         }});
    }

    // Opens the speed-up popup with the times of the record that runs: the alliance's shared one
    // or the player's own. If that record is gone, nothing opens; an alliance record without an
    // end passes 0.
    void speedUp() const {
        if (forAlliance()) {
            if (const Ref<AllianceResearch> shared = AllianceResearch::GetForAlliance(_research->id()))
                GameUtils::LoadStorePopupForResearch({.researchId = _research->id(),
                                                      .startTime = shared->starts(),
                                                      .completionTime = shared->ends().value_or(0)});
            return;
        }
        if (const Ref<EmpireResearch> own = record())
            GameUtils::LoadStorePopupForResearch({.researchId = own->research_id(),
                                                  .startTime = own->start_time(),
                                                  .completionTime = own->completion_time()});
    }

    std::string _uid;
    // Set once in onLoad(); null only on a page that closed itself there.
    const Research* _research = nullptr;
    // Optional because the list needs an element of the loaded page, which exists only from
    // onLoad() on.
    std::optional<RequirementRows> _rows;
    std::optional<CityResourceBar> _favorBar;
    double _price = 0;
    bool _masteredShown = false;
};

/// A research at its last level: what it gives.
class ResearchMasteredPage final : public DocumentController {
    // Fills the page once and listens to nothing.
    void onLoad() override {
        const std::string uid = param("uid"_k).text();
        const Research* research = Research::GetByUID(uid);
        if (!research) {
            close();
            return;
        }
        setText("title", param("title"_k).truthy() ? param("title"_k) : Value(research->localizedName()));
        setMarkup("research_image", ItemDenom::GenerateResearchImageRML(research->values(), research->getImage()));
        const int level = playerLevel(*research);
        ResearchDetailsVariant::UpdateResearchProgress(*this, level, Research::MaxLevelForResearch(uid));
        fillBenefits(*this, uid, level);
        // The uid is captured by value, as the local one ends with onLoad().
        onClick("info_btn", [uid] { openInformation(uid); });
        closeOnClick("close");
    }
};

/// What each level of a research gives, from the first up to the one the player studies next.
class ResearchInformationPopup final : public DocumentController {
    void onLoad() override {
        _uid = param("uid"_k).text();
        _research = Research::GetByUID(_uid);
        if (!_research) {
            close();
            return;
        }
        setText("title", _research->localizedName());
        closeOnClick("close");
        // Listens to both kinds of record because the uid may name research of either scope.
        listenTo<EmpireResearch>([this] { refresh(); });
        listenTo<AllianceResearch>([this] { refresh(); });
        refresh();
    }

    // Builds the whole list anew, since one level gained changes the state of two entries and may
    // add a third.
    void refresh() {
        const int level = playerLevel(*_research);
        const int last = ResearchInformationPopupVariant::getMaxLevelToShow(level, Research::MaxLevelForResearch(_uid));
        Markup rows;
        for (int shown = 1; shown <= last; ++shown) {
            Markup lines;
            // Asks for each level as if the player held it and takes the current side, which gives
            // that level's own bonuses.
            for (const ResearchInfoUtil::BonusLine& line : ResearchInfoUtil::GetRankUpInfo(_uid, shown).current)
                lines += markup("<div class='benefit_row hbox'><div class='benefit_name'>{}</div>"
                                "<div class='benefit_now'>{}</div></div>",
                                line.name, line.amount);
            // At level 3, levels 1 and 2 are done, 3 is current and 4 is next. At level 0 nothing
            // is current and level 1 is next.
            const std::string state = shown == level ? "current" : shown < level ? "done" : "next";
            rows +=
                markup("<div id='info_level_{}' class='info_level {}'><div class='info_level_title'>{}</div>{}</div>",
                       shown, state, localize("researchtree_level", {{"level", shown}}), lines);
        }
        setMarkup("levels", rows);
    }

    std::string _uid;
    const Research* _research = nullptr;
};

/// The popup of one research node, from which the player goes on to its details.
class ResearchPopupV3 final : public View {
public:
    // The code below and updateResearchProgress() reach the elements by these names, so a rename
    // must be made in both. The reward text is nested, hence reached through its row.
    static ViewDeclaration Elements() {
        return {{"title", MVC::TEXT},
                {"research_pt_ratio", MVC::TEXT, MVC::STATE("mastered")},
                {"research_prog", MVC::VISIBLE},
                {"activity_highlight", MVC::STATE("activated_frame")},
                {"next_gives", MVC::TEXT, MVC::VISIBLE},
                {"reward_row", MVC::VISIBLE, {"reward_text", MVC::TEXT}},
                {"details_btn"},
                {"mark_btn", MVC::VISIBLE},
                {"close_btn"}};
    }

private:
    // The level comes from the opener's parameters, not from the player's record, and nothing
    // refreshes it while the popup shows. An unknown research leaves the title empty instead of
    // closing the popup.
    void onLoad(const Value& params) override {
        const std::string uid = params["research_uid"_k].text();
        const Research* research = Research::GetByUID(uid);
        child("title").setText(research ? research->localizedName() : std::string());
        ResearchPopupV3Variant::updateResearchProgress(*this, params["level"_k].integer(),
                                                       Research::MaxLevelForResearch(uid), uid);
        showNextGives(uid, params["level"_k].integer());
        // The reward line has its own level parameter, separate from the level shown above it.
        const bool rewards = !params["research_rewards"_k].empty();
        child("reward_row").setVisible(rewards);
        if (rewards)
            child("reward_row")
                .child("reward_text")
                .setText(localize("research_reward_at_level", {{"level", params["research_level"_k].integer()}}));
        // The popup does not open the details itself: it closes and leaves that to the opener's
        // callback, if there is one.
        const Value callback = params["callback"_k];
        child("details_btn").onClick([this, callback] {
            close();
            if (callback.isFunction())
                callback();
        });
        child("close_btn").onClick([this] { close(); });
        showMark(research, params["ui_callback"_k]);
    }

    /// What the next level gives, so that the popup tells at a glance what the study is for; a mastered study and
    /// one that gives no bonus of its own show no line. A study not begun has no level line above, so this line says
    /// that it is not studied yet.
    void showNextGives(std::string_view uid, int level) {
        std::vector<std::string> bonuses;
        // A bonus without an amount is listed by name alone, which avoids a trailing space; the
        // others read as name, space, amount.
        for (const ResearchInfoUtil::BonusLine& line : ResearchInfoUtil::GetRankUpInfo(uid, level).next)
            bonuses.push_back(line.amount.empty() ? line.name : line.name + " " + line.amount);
        const bool shown = !bonuses.empty() && level < Research::MaxLevelForResearch(uid);
        child("next_gives").setVisible(shown);
        if (shown)
            child("next_gives")
                .setText(localize(level == 0 ? "research_popup_first_gives" : "research_popup_next_gives",
                                  {{"bonuses", strings::join(bonuses, ", ")}}));
    }

    /// The alliance's leaders mark a research of the alliance as the one that members should give to first; the mark
    /// moves there from whichever research held it.
    void showMark(const Research* research, const Value& moved) {
        // Evaluated on load and again after a failed request, so the button comes back only if
        // marking still makes sense then. An alliance research with no record yet counts as
        // unmarked.
        const auto markable = [research] {
            if (!research || !research->isAllianceScope() || !AllianceUtils::isAllianceLeader())
                return false;
            const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(research->id());
            return !(record && record->marked_important());
        };
        child("mark_btn").setVisible(markable());
        if (!research)
            return;
        child("mark_btn").onClick([this, id = research->id(), uid = research->uid(), moved, markable] {
            // Hidden before the request goes out, so it cannot be pressed a second time while the
            // first is pending.
            child("mark_btn").setVisible(false);
            // The success handler holds only copies and does not touch the popup. The error
            // handler uses the popup's button, so it goes through guard.
            NetController::GetInstance().netRequest(
                {.controller = "allianceresearch",
                 .action = "mark_important",
                 .params = {{"research_id", id}},
                 .callback =
                     [moved, uid](const Value&) {
                         if (moved.isFunction())
                             moved(uid);
                     },
                 ._onError = guard([this, markable](const NetError&) { child("mark_btn").setVisible(markable()); })});
        });
    }
};

} // namespace

// Passes the request on without checking requirements; the caller must have done so, as start()
// does.
void ResearchDetailsVariant::ReqResearch(const Research& researchDef, const Value& heroSlotIdsToHeroIds,
                                         int buildingSlotId, const Value& expected, int researchLevel) {
    Timer::reqResearch(researchDef, heroSlotIdsToHeroIds, buildingSlotId, expected, researchLevel);
}

// Level 0 leaves the level text empty, and the line for the next bonuses speaks for it. Reaching
// the last level, such as 10 of 10, sets the mastered state.
void ResearchPopupV3Variant::updateResearchProgress(View& popup, int level, int maxLevel, std::string_view uid) {
    const bool mastered = level >= maxLevel;
    ViewModel& ratio = popup.child("research_pt_ratio");
    ratio.setText(level == 0 ? std::string() : localize("researchtree_level", {{"level", level}}));
    ratio.set("mastered"_k, mastered);
    popup.child("research_prog").setVisible(false);
    const Ref<City> city = City::current();
    // Lit only while the current city has this research in progress; with no city it is off.
    popup.child("activity_highlight").set("activated_frame"_k, city && city->getResearchInProgressByUID(uid));
}

// One level beyond the player's, capped at the last: level 3 of 10 shows up to 4, level 10 of 10
// stops at 10.
int ResearchInformationPopupVariant::getMaxLevelToShow(int level, int maxLevel) {
    return std::min(level + 1, maxLevel);
}

// The mastered page is pushed by the same literal name in the details page's refresh, so the two
// must change together.
void ResearchPages::Register() {
    Documents::Register<ResearchDetailsPage>("research_details.rml");
    Documents::Register<ResearchMasteredPage>("research_mastered.rml");
    Documents::Register<ResearchInformationPopup>(ResearchInformationPopupVariant::kDocument);
    MVCView::Register<ResearchPopupV3>("research_popup_v3");
}

} // namespace veldrane
