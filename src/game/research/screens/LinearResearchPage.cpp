/*
 * Shows the linear research chains of one category as a list of cells, with the balance of the
 * currencies they cost. buildCells works out plain data for each chain, rebuild replaces the list
 * with it, and format fills one cell and binds its buttons. Research notifications rebuild the
 * list and currency notifications refresh the balance. While the details of a chain are open the
 * research listener is off; closing them rebuilds the list and connects it again. The page class
 * at the end only creates the controller and passes loading and unloading on to it.
 */
#include "game/research/screens/LinearResearchPage.h"

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/bars/GridProgressBar.h"
#include "game/app/GameUtils.h"
#include "game/city/City.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/EmpireResearch.h"
#include "game/research/LinearResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

namespace {

constexpr std::string_view kContents = "linear_research_contents";
constexpr std::string_view kBalance = "currency_balance";

// The uid in the id tells the cells apart, while the component inside has the same element names
// in each of them. That is why format addresses elements through its row and not through the
// document.
Markup cellMarkup(const std::string& uid) {
    return markup("<div id='lr_{}' class='linear_research_cell'><component src='linear_research'/></div>", uid);
}

} // namespace

// Only stores its arguments; the document isn't touched until onShow. The page must outlive this
// controller, which holds a bare pointer to it.
LinearResearchPageViewController::LinearResearchPageViewController(DocumentController& page, std::string categoryUid)
    : document(&page), research_category_uid(std::move(categoryUid)) {}

LinearResearchPageViewController::~LinearResearchPageViewController() {
    *alive = false;
}

void LinearResearchPageViewController::onload() {
    // A second call returns here, so the research listener isn't connected twice.
    if (std::exchange(loaded, true))
        return;
    listen();
}

void LinearResearchPageViewController::listen() {
    research_listener = EmpireResearch::_addClassListener([this] { rebuild(); });
}

// The order matters: rebuild collects the currencies of the cells, and refreshBalance shows
// nothing while that map is empty.
void LinearResearchPageViewController::onShow() {
    rebuild();
    refreshBalance();
}

void LinearResearchPageViewController::onunload() {
    // Set first and even when nothing was loaded, because rebuild, refreshBalance and the closing
    // handler of the details all stop on it.
    unloaded = true;
    if (!loaded)
        return;
    research_listener.disconnect();
    currency_listeners = {};
}

std::vector<LinearResearchPageViewController::Cell> LinearResearchPageViewController::buildCells() const {
    std::vector<Cell> cells;
    const HeroesSourceContext source({Hero::current()}, City::current());
    for (const LinearResearch* chain : LinearResearch::GetSorted(research_category_uid)) {
        const auto active = chain->getActiveResearchInfo(source);
        const auto next = chain->getNextResearchInfo(source);
        const Research* research = active ? Research::GetByUID(active->research_uid) : nullptr;
        // A chain without an active step, a known research or a next step gets no cell.
        if (!research || !next)
            continue;
        // The start level is what the earlier ranks add up to. With a cumulative maximum of 30 and
        // 10 levels in this rank it is 20, so level 4 of the rank reads as 24/30 in format.
        Cell cell{.rank = active->rank,
                  .linear_research_uid = chain->uid(),
                  .current_level = active->research_level,
                  .max_level = active->research_max_level,
                  .start_level = active->cumulative_max_level - active->research_max_level,
                  .image = research->getImage(),
                  .is_rank_up = active->is_rank_up};
        // True only for a chain that hasn't been started: the first rank at level 0. Later ranks
        // at level 0 don't count.
        const bool first = active->rank == 1 && active->research_level == 0;
        // The first match wins. A lock matters only before the first level, and a chain ready for
        // its next rank shows the rank button even if it also counts as at its maximum.
        cell.display_state = active->is_locked && first ? "go_research"
                             : active->is_rank_up       ? "rank_up"
                             : active->is_max           ? "max"
                                                        : "level_up";
        // An unstarted chain advertises the benefit of level 1. Otherwise the teaser of the
        // current level is used, and a later rank still at level 0 borrows the one of level 1.
        cell.title = first ? research->levelData(1).text("display_benefit"_k)
                           : research->levelData(std::max(active->research_level, 1)).text("display_teaser"_k);
        // The price is that of the next step, which may belong to another research than the one
        // whose image and level the cell shows.
        const RequirementResult costs = Requirements::checkResearchRequirements(
            source, next->research_uid, next->research_level, {.withoutqueue = true});
        const CountMap currencyCosts = costs.required(RequirementKind::kCurrency);
        // A cell has room for one price, so the first currency is taken. Without one the cost
        // stays unset and format hides the price.
        if (!currencyCosts.empty()) {
            cell.currency = currencyCosts.begin()->first;
            cell.cost = currencyCosts.begin()->second;
        }
        if (cell.display_state == "go_research") {
            // The state implies level 0 here, so these are the requirements of level 1. The first
            // one whose research is known gives the category that the button leads to, and the
            // rest are ignored.
            for (const auto& [uid, level] : research->getRequirements(std::max(active->research_level, 1))) {
                const Research* needed = Research::GetByUID(uid);
                if (!needed)
                    continue;
                cell.dependent_category_uid = needed->getResearchCategoryUID();
                if (const ResearchCategory* category = ResearchCategory::GetByUID(cell.dependent_category_uid))
                    cell.dependent_research_name = localize(category->getName());
                break;
            }
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

void LinearResearchPageViewController::rebuild() {
    // Notifications may still arrive while the page is going away; the list is then left alone.
    if (unloaded || document->isClosed())
        return;
    const std::vector<Cell> cells = buildCells();
    if (const Ref<rml::Element> contents = document->find(kContents))
        contents->RemoveAllChildren();
    // The bars were made for elements of the cells just removed, so they are dropped before format
    // creates new ones.
    bars.clear();
    for (const Cell& cell : cells) {
        format(document->append(kContents, cellMarkup(cell.linear_research_uid)), cell);
        // The map outlives the rebuilds, so each currency is registered once, however many cells
        // cost it and however often the list is redrawn.
        if (!cell.currency.empty() && !currencies.contains(cell.currency)) {
            if (const IDisplayable* currency = Currency::GetByUID(cell.currency)) {
                currencies.emplace(cell.currency, currency);
                // Only a Currency has a listener to register here; other displayable kinds appear
                // in the balance but don't refresh it themselves.
                if (const auto* city = dynamic_cast<const Currency*>(currency))
                    currency_listeners += city->registerListener([this] { refreshBalance(); });
            }
        }
    }
    document->append(kContents, markup("<div class='linear_research_spacer'/>"));
}

// Fills one cell and binds its buttons. The handlers copy the uids they need, because the cell
// data is gone once rebuild returns.
void LinearResearchPageViewController::format(const Subtree& row, const Cell& cell) {
    const bool go = cell.display_state == "go_research";
    row.setImage("research_image", cell.image);
    row.setClass("research_image", "disabled_color", go);
    row.setText("level_progress", std::to_string(cell.start_level + cell.current_level) + "/" +
                                      std::to_string(cell.start_level + cell.max_level));
    row.setLocalizedText("title", cell.title);
    row.setLocalizedText("rank_progress", "ed_store_rank", {{"rank", cell.rank}});
    row.setVisible("go_research_tip", go);
    if (go)
        row.setLocalizedText("go_research_tip", "go_research_tip_content",
                             {{"research_name", cell.dependent_research_name}});
    row.setVisible("rank", !go);
    row.setVisible("level_progress", !go);
    // Each state has exactly one button, so one of the four is shown and the others are hidden.
    for (const auto& [id, state] : {std::pair{"level_up_btn", "level_up"}, std::pair{"rank_up_btn", "rank_up"},
                                    std::pair{"go_research_btn", "go_research"}, std::pair{"max_btn", "max"}})
        row.setVisible(id, cell.display_state == state);
    const IDisplayable* currency = Currency::GetByUID(cell.currency);
    // Both buttons have their own price elements and both are filled, though at most one of the
    // two is visible.
    for (const std::string prefix : {"level_up_", "rank_up_"}) {
        row.setVisible(prefix + "currency", cell.cost > 0);
        if (cell.cost > 0 && currency) {
            row.setImage(prefix + "currency_image", currency->getImage());
            row.setText(prefix + "currency_count", comma_format(cell.cost));
        }
    }
    const std::string uid = cell.linear_research_uid;
    row.onClick("level_up_btn", [this, uid] { levelUp(uid); });
    row.onClick("rank_up_btn", [this, uid] { levelUp(uid); });
    const std::string category = cell.dependent_category_uid;
    row.onClick("go_research_btn", [category] {
        if (!category.empty() && City::current())
            City::current()->openAcademy(category);
    });
    if (const Ref<rml::Element> bar = row.find("level_progress_bar")) {
        bars.push_back(std::make_unique<GridProgressBar>(bar));
        // The bar covers the current rank only, 4 of 10 in the example above, while the text
        // beside it counts over all ranks.
        bars.back()->render({.invisible = go, .current = cell.current_level, .total = cell.max_level});
    }
}

void LinearResearchPageViewController::levelUp(const std::string& uid) {
    // The list must not rebuild under the modal.
    research_listener.disconnect();
    // The handler given to the modal may run after this controller is gone. The weak pointer lets
    // it find out without keeping anything alive.
    const std::weak_ptr<bool> living = alive;
    Popup::LoadModal("explorer_dungeon_store_details.rml",
                     {{"linear_research_uid", uid}, {"onclose", scriptFunction([this, living] {
                                                         // The pointer is tested first, because reading
                                                         // unloaded already goes through this object.
                                                         if (living.expired() || unloaded)
                                                             return;
                                                         // Rebuilding first catches up on whatever changed
                                                         // while the listener was off; only then does the
                                                         // list follow changes again.
                                                         rebuild();
                                                         listen();
                                                     })}});
}

void LinearResearchPageViewController::refreshBalance() {
    const Ref<rml::Element> balance = document->find(kBalance);
    if (unloaded || currencies.empty() || !balance)
        return;
    // The items are appended afresh below, so the old ones have to go or each refresh would add
    // another set.
    balance->RemoveAllChildren();
    Value types = Value::list();
    for (const auto& [uid, currency] : currencies) {
        const Subtree item = document->appendComponent(kBalance, "troop_levelup_currencies");
        item.setImage("currency_image", currency->getImage());
        item.setText("currency_count", NumberFormatter::abbreviateNum(currency->getCount()));
        types.push(currency->getFavorType());
    }
    // The store opens for the favor types of all the currencies shown, which the handler holds as
    // its own copy.
    document->onClick(kBalance, [types] {
        loadStorePopup({{"favor_type", types},
                        {"title", localize("all_spinels_title")},
                        {"tip", localize("all_spinels_description")}});
        AudioEngine::GetInstance().playSound(Sounds::navbarBtn);
    });
}

namespace {

/// The page of a category's linear research, opened with its `research_category_uid`.
class LinearResearchPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("linear_research_title"); });
        _list.emplace(*this, param("research_category_uid"_k).text());
        _list->onload();
        _list->onShow();
    }
    void onUnload() override {
        if (_list)
            _list->onunload();
    }

    // Created in onLoad because it needs the page's parameter. It is built in place and stays
    // there, as its listeners hold its address.
    std::optional<LinearResearchPageViewController> _list;
};

} // namespace

void LinearResearchPageViewController::Register() {
    Documents::Register<LinearResearchPage>(kDocument);
}

} // namespace veldrane
