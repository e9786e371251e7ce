/*
 * Builds the garrison building's page and the view in which a hero is stationed. The page
 * remembers just the id of the chosen slot; `showSlot` rebuilds what lies below the tabs from the
 * current records, on a tab's tap and whenever `Hero` or `CityGarrisonSlot` records change.
 * `StationingView` gets its hero and slot as parameters, shows their benefits added up and sends
 * the request. It does not touch the page, which hears of the new holder through its listeners.
 */
#include "game/military/heroes/roster/GarrisonPage.h"

#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetRequest.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/views/ViewModel.h"
#include "game/app/utils/BonusText.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/city/City.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/roster/CityGarrisonSlot.h"
#include "game/military/heroes/roster/GarrisonSlot.h"
#include "game/military/heroes/roster/MultiHeroCellHelper.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace veldrane::GarrisonPage {

namespace {

constexpr std::string_view kPage = "v_build_garrison_upgrade.rml";
constexpr std::string_view kStationingView = "hero_garrison_detail_hero";

// The tab's element, text, click handler and highlight are all addressed through this id, so it is
// built in one place. Slot 2 gives `garrison_tab_2`.
std::string tabId(const GarrisonSlot& slot) {
    return "garrison_tab_" + std::to_string(slot.id());
}

/// The cell of one kind of hero, with the parts that the garrison's cell filler names.
Markup heroCellMarkup(const CustomHeroDefinition& definition) {
    // The inner ids repeat in each cell, so they have to be reached through the cell's own
    // `Subtree`; just the outer id, the kind's uid, tells the cells apart.
    return markup("<div class='garrison_cell' id='{}'><div id='banner' class='banner'/><img id='hero_img'/>"
                  "<div class='hero_cell_text'><div id='hero_title' class='title'/><div id='hero_level'/>"
                  "<div id='hero_status'/><div id='hero_energy_bar' class='energy_bar hide'/></div>"
                  "<div id='btn_unlock_energy_regen' class='button compact hide'>garrison_unlock_regen</div>"
                  "<div id='herocell_info_btn' class='button compact'>?</div>"
                  "<div id='herocell_btn' class='button'><span id='herocell_btn_main_txt'/></div></div>",
                  definition.uid());
}

/// "Opens with Hero Garrison level 2." for the first building that a closed slot asks for.
std::optional<Value> neededText(const GarrisonSlot& slot, int level) {
    const Value requirements = slot.getUnlockRequirements(level);
    // Entries whose uid names no building are passed over, and the search ends at the first that
    // does, so one building is named even where several are required.
    for (const auto& [uid, needed] : requirements.fields()) {
        if (const Building* building = Building::GetByUID(uid))
            return Value::list({"garrison_slot_needs", {{"name", localize(building->getName())}, {"level", needed}}});
    }
    return std::nullopt;
}

/// One line a bonus, with the next level's value beside the current one where the next level has it.
std::vector<Value> benefitLines(const CityGarrisonSlot::LevelPair& levels) {
    std::vector<Value> lines;
    // A bonus at 15 now and 17 next gets the line with both values; a name that the second map
    // lacks gets the plain line.
    for (const auto& [name, now] : levels.first) {
        const auto next = levels.second.find(name);
        if (next == levels.second.end())
            lines.push_back(Value::list({"garrison_benefit_line", {{"name", localize(name)}, {"now", now}}}));
        else
            lines.push_back(Value::list(
                {"garrison_benefit_next", {{"name", localize(name)}, {"now", now}, {"next", next->second}}}));
    }
    return lines;
}

class Page final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // Read once: the tabs and the lookup in `chosen` share this list for as long as the page
        // is open.
        _slots = GarrisonSlot::GetAllOrdered();
        for (const GarrisonSlot* slot : _slots) {
            // The tab has to be in the page before its text and handler can be set by id.
            append("slot_tabs", markup("<div id='{}' class='button compact tab'/>", tabId(*slot)));
            setLocalizedText(tabId(*slot), "garrison_slot_tab", {{"id", slot->id()}});
            // Captures the id by value, since the loop's pointer is gone by the time of the tap.
            onClick(tabId(*slot), [this, id = slot->id()] {
                _chosen = id;
                showSlot();
            });
        }
        // Without slots `_chosen` stays 0, `chosen` finds nothing and the page shows the closed
        // state.
        if (!_slots.empty())
            _chosen = _slots.front()->id();
        listenTo<Hero>([this] { showSlot(); });
        listenTo<CityGarrisonSlot>([this] { showSlot(); });
        showSlot();
    }

    const GarrisonSlot* chosen() const {
        for (const GarrisonSlot* slot : _slots) {
            if (slot->id() == _chosen)
                return slot;
        }
        return nullptr;
    }

    Ref<CityGarrisonSlot> record() const {
        // Null without a current city; `showSlot` treats a null record as a closed slot.
        const Ref<City> city = City::current();
        return city ? CityGarrisonSlot::GetBySlot(city->id(), _chosen) : nullptr;
    }

    /// The chosen slot: its level and what it gives, or what opens it; and, while it is open, a cell for each hero.
    void showSlot() {
        // Goes over all the tabs, so the one chosen before loses its highlight.
        for (const GarrisonSlot* slot : _slots)
            setClass(tabId(*slot), "primary", slot->id() == _chosen);
        // Both lists are emptied ahead of the early return below; otherwise a closed slot would
        // still show the lines and cells of the slot viewed before it.
        removeChildren("slot_benefits");
        removeChildren("garrison_heroes");
        const GarrisonSlot* slot = chosen();
        const Ref<CityGarrisonSlot> state = record();
        // A record at level 0 still counts as closed. The code after the early return dereferences
        // `slot` and `state` and relies on this test for both.
        const bool open = slot && state && state->slot_level() > 0;
        setVisible("garrison_heroes_section", open);
        if (!open) {
            setLocalizedText("slot_state", "garrison_slot_closed");
            // Asks for level 1 because that is the level at which a slot counts as open.
            const std::optional<Value> needs = slot ? neededText(*slot, 1) : std::nullopt;
            setLocalizedText("slot_holder", needs ? *needs : Value());
            return;
        }
        setLocalizedText("slot_state", "garrison_slot_level",
                         {{"level", state->slot_level()}, {"max", slot->getMaxLevel()}});
        // An id whose hero is not found ends in the same "empty" text as no id at all.
        const Ref<Hero> stationed = state->hero_id() > 0 ? Hero::Get(state->hero_id()) : nullptr;
        if (stationed)
            setLocalizedText("slot_holder", "garrison_slot_holds", {{"name", stationed->displayName()}});
        else
            setLocalizedText("slot_holder", "garrison_slot_empty");
        showBenefits(*state);
        showHeroes(*slot);
    }

    void showBenefits(const CityGarrisonSlot& state) {
        const CityGarrisonSlot::Comparison benefits = state.getFormattedBenefits();
        // The hero's own benefits come without a next-level map, so the empty second half makes
        // `benefitLines` print them with the current value only.
        const std::pair<std::string_view, std::vector<Value>> groups[] = {
            {"garrison_benefits_both", benefitLines(benefits.combined)},
            {"garrison_benefits_hero", benefitLines({benefits.heroOnly, {}})},
            {"garrison_benefits_slot", benefitLines(benefits.slotOnly)},
        };
        for (const auto& [title, lines] : groups) {
            // A group without lines gets no title either.
            if (lines.empty())
                continue;
            // Each group by its title's own part: "benefits_both", "benefits_hero", "benefits_slot".
            const Subtree group = append("slot_benefits", markup("<div class='benefit_group' id='{}'><div id='title' "
                                                                 "class='bold'/><div id='lines'/></div>",
                                                                 title.substr(title.find('_') + 1)));
            group.setLocalizedText("title", title);
            for (const Value& line : lines)
                group.append("lines", markup("<div class='benefit_line'/>")).setLocalizedText("", line);
        }
    }

    void showHeroes(const GarrisonSlot& slot) {
        std::vector<const CustomHeroDefinition*> definitions = CustomHeroDefinition::GetAll();
        CustomHeroDefinition::Sort(definitions);
        // Each kind gets a cell, whether or not the player owns a hero of it, in the order that
        // `Sort` left.
        for (const CustomHeroDefinition* definition : definitions) {
            const Subtree cell = append("garrison_heroes", heroCellMarkup(*definition));
            HeroCellData data = MultiHeroCellHelper::GetBindDataForOwnedHeroDefinition(*definition);
            // A kind that the player lacks is named by its own name where neither a hero nor its portrait names it.
            if (data.name.empty())
                data.name = localize(definition->getName());
            // Comes after the name's fallback, so the cell is filled with the final data.
            GarrisonHelper::PopulateHeroCell(cell, data, slot, *_screen);
        }
    }

    std::vector<const GarrisonSlot*> _slots;
    // An id instead of a pointer; `chosen` and `record` look the slot up by it each time.
    int _chosen = 0;
    /// Carries the requests that the hero cells send while the page is open.
    Ref<ViewModel> _screen = make<ViewModel>();
};

/// What stationing one hero in one slot gives the city, and the button that stations it.
class StationingView final : public View {
public:
    // Names the children that the methods below reach through `child`. `line` belongs to the rows
    // of `benefits`, which `showGain` inserts one at a time.
    static ViewDeclaration Elements() {
        return {{"hero_img", MVC::IMAGE},   {"hero_name", MVC::TEXT},
                {"gain", MVC::TEXT},        {"benefits", MVC::TABLE({{"line", MVC::TEXT}})},
                {"station_btn", MVC::TEXT}, {"close_btn"}};
    }

private:
    void onLoad(const Value& params) override {
        child("close_btn").onClick([this] { close(); });
        // Whoever opens the view has to pass both entries: the hero's with `def_id`, `image` and
        // `name`, the slot's with `id`.
        const Value hero = params["hero_data"_k];
        const Value slot = params["slot_data"_k];
        // Both ids must be set before `showGain` runs, and `station` needs them again when the
        // button is tapped.
        _heroId = hero["def_id"_k].integer();
        _slotId = slot["id"_k].integer();
        child("hero_img").setSrc(hero["image"_k]);
        // The cell's name is shown as it stands: the kind's in the player's language, or the one its owner gave.
        child("hero_name").setMarkup(Markup::escape(hero["name"_k].text()));
        child("gain").setText("garrison_detail_gain", {{"slot", _slotId}, {"name", hero["name"_k].text()}});
        child("station_btn").setText("garrison_detail_station");
        child("station_btn").onClick([this] { station(); });
        showGain();
    }

    /// The slot's benefits at its level with the hero's garrison benefits, as the city would have them.
    void showGain() {
        const GarrisonSlot* slot = GarrisonSlot::Get(_slotId);
        const Ref<City> city = City::current();
        const Ref<CityGarrisonSlot> state = city ? CityGarrisonSlot::GetBySlot(city->id(), _slotId) : nullptr;
        const Ref<Hero> hero = Hero::Get(_heroId);
        // Starts from the slot's benefits at its present level, or from nothing when the slot or
        // its record is missing.
        CountMap total = slot && state ? slot->getBenefits(state->slot_level()) : CountMap{};
        if (hero) {
            // A uid that the slot lacks starts at 0, so slot {a: 10} and hero {a: 5, b: 3} come to
            // {a: 15, b: 3}.
            for (const auto& [uid, value] : hero->getGarrisonBenefits())
                total[uid] += value;
        }
        for (const auto& [uid, value] : total) {
            const NamedBonus* bonus = NamedBonus::GetByUID(uid);
            // A uid that names no bonus has no name to show, so it gets no line.
            if (!bonus)
                continue;
            child("benefits")
                .insert()
                ->child("line")
                .setText("garrison_benefit_line",
                         {{"name", localize(bonus->name())}, {"now", localizeBonusByUID(value, uid, true)}});
        }
        // Reached with an empty total only if neither the slot nor the hero gives a benefit; one
        // line then says so.
        if (total.empty())
            child("benefits").insert()->child("line").setText("garrison_detail_nothing");
    }

    void station() {
        // Sets the flag and tests its old value in one step, so a second tap while the request is
        // under way sends nothing. An error clears the flag for another try; success closes the
        // view and leaves it set.
        if (std::exchange(_sent, true))
            return;
        model().waitRequest({.controller = "hero",
                             .action = "garrison_hero",
                             .params = {{"hero_id", _heroId}, {"slot_id", _slotId}},
                             .callback = [this](const Value&) { close(); },
                             ._onError = [this](const NetError&) { _sent = false; }});
    }

    int _heroId = 0;
    int _slotId = 0;
    bool _sent = false;
};

} // namespace

// Both classes are local to this file, so other code gets to them through the names registered
// here.
void Register() {
    Documents::Register<Page>(kPage);
    MVCView::Register<StationingView>(kStationingView);
}

} // namespace veldrane::GarrisonPage
