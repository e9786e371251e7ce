/*
 * Builds the markup for troop views of armies: a popup with a hero and unit counts, a table of
 * units and traps inside a rally page, and two hooks that dress a list cell. The popup gets its
 * data either from a server answer or from the locally synced armies. Both paths reduce it to the
 * same optional hero and list of unit lines, and a single build step turns those into the content
 * of the "details" element. Register() ties the popup class to its document name.
 */
#include "game/military/marches/views/ArmyTroopViews.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/troops/Unit.h"
#include "platform/rml/Element.h"

#include <vector>

namespace veldrane {

namespace {

// One unit row of the popup. The name is localized when the line is collected, so the build step
// only has to format the count.
struct UnitLine {
    int id = 0;
    std::string name;
    double count = 0;
};

// Held in an optional by the popup, so that an army without a hero leaves out the whole hero
// section.
struct HeroLine {
    std::string name;
    int level = 0;
};

// An id without a static unit gives an empty name instead of failing, so its line can still carry
// a count.
std::string unitName(int unitId) {
    const Unit* unit = Unit::Get(unitId);
    return unit ? localize(unit->text("name"_k)) : std::string();
}

/// A beast the player has reads with its level.
std::string beastAwareName(const Unit& unit) {
    const std::string name = localize(unit.text("name"_k));
    if (!unit.isBeastDenUnit())
        return name;
    // A den unit with no synced beast falls back to the plain name. With one, name and level go
    // into a localized pattern, which leaves their order to the translation.
    const Ref<SyncedBeastUnit> beast = SyncedBeastUnit::GetByUnitId(unit.id());
    return beast ? localize("item_name_level", {{"item_name", name}, {"level", beast->getLevel()}}) : name;
}

} // namespace

namespace ArmiesViewTroopVariant {

// The name and the level word arrive as finished text, so their elements are marked donttranslate,
// while the section heading stays a key for the document to translate.
Markup HeroRml(const std::string& heroName, int level) {
    return markup("<div class='section'>army_details_hero_name</div>"
                  "<div class='row chart_background_light hbox spread'>"
                  "<div donttranslate='true'>{}</div><div donttranslate='true'>{} {}</div></div>",
                  heroName, localize("crafting_level"), level);
}

// Both arguments are finished text: the heading is already localized and the total already
// formatted by the caller.
Markup TroopTotalRml(const std::string& heading, const std::string& total) {
    return markup("<div class='section' donttranslate='true'>{}</div>"
                  "<div class='row chart_background_dark hbox spread'><div>battle_report_trap_total_text</div>"
                  "<div donttranslate='true'>{}</div></div>",
                  heading, total);
}

// The light background fits between the dark total row above it and the first unit row, which is
// dark too.
Markup TroopTitleRml() {
    return markup("<div class='row chart_background_light hbox spread muted'>"
                  "<div>army_details_troop_name</div><div>army_details_troop_amount</div></div>");
}

} // namespace ArmiesViewTroopVariant

namespace RallyTroopTable {

// Replaces everything inside the parent, so calling it again rebuilds the table and does not
// append to it.
void BuildTable(const Ref<rml::Element>& parent, const Value& units) {
    if (!parent)
        return;
    // The frame goes in before the units are looked at. It creates the two boxes that are searched
    // for by id below, and it leaves a titled but empty table when the units are no table.
    parent->SetInnerRML(markup("<div class='alliance_war_rally_table vbox'>"
                               "<div class='section'>calliancewarrallytable_title</div><div class='divider'/>"
                               "<div id='troops_table' class='vbox'/><div id='traps' class='vbox'/></div>"));
    if (!units.isTable())
        return;
    Markup troops;
    Markup traps;
    for (const auto& [unitId, count] : units.fields()) {
        // The field key is the unit id and is turned into an integer for the lookup; an id without
        // a static unit gets no row.
        const Unit* unit = Unit::Get(Value(unitId).integer());
        if (!unit)
            continue;
        const Markup row = markup("<div class='troops_cell hbox spread'><div class='warrally_troop_name'>{}</div>"
                                  "<div class='warrally_troop_count' donttranslate='true'>{}</div></div>"
                                  "<div class='divider'/>",
                                  beastAwareName(*unit), comma_format(count.number()));
        // The barracks and beast test comes first and decides for a unit that would pass both; a
        // unit of none of these kinds is left out.
        if (unit->isAnyBarrackUnit() || unit->isBeastDenUnit())
            troops = troops + row;
        else if (unit->isWallUnit())
            traps = traps + row;
    }
    // The traps title is part of this markup, so a rally without traps shows no empty traps
    // section.
    if (!traps.empty()) {
        if (const Ref<rml::Element> trapBox = parent->GetElementById("traps"))
            trapBox->SetInnerRML(markup("<div id='donated_traps_title' class='section'>donated_traps_title</div>"
                                        "<div class='divider'/><div id='traps_table' class='vbox'>{}</div>",
                                        traps));
    }
    if (const Ref<rml::Element> table = parent->GetElementById("troops_table"))
        table->SetInnerRML(troops);
}

} // namespace RallyTroopTable

namespace ArmiesTableViewCellVariant {

void showProgressbarParticle(const Ref<rml::Element>& cell) {
    if (!cell)
        return;
    const std::pair<std::string_view, std::string_view> effects[] = {
        {"progress_bar_first_particle", "fx_progressbar_lightburst.pex"},
        {"progress_bar_second_particle", "fx_progressbar_rotating_flare.pex"}};
    // The two effects are independent: a cell that has just one of the elements still plays that
    // one.
    for (const auto& [id, file] : effects) {
        if (const Ref<rml::Element> particle = cell->GetElementById(id)) {
            // The file has to be set before the start, since the start takes no file of its own.
            particle->SetProperty("particle-effect-filename", file);
            particle->StartParticleEffect();
        }
    }
}

// Ignores all but the button. Hidden visibility, unlike removing the element, keeps the button's
// space in the cell's layout.
void setAttackNow(const Ref<rml::Element>& troopsButton, bool, const std::string&, const Value&, const std::string&) {
    if (troopsButton)
        troopsButton->SetProperty("visibility", "hidden");
}

} // namespace ArmiesTableViewCellVariant

namespace ArmiesViewTroop {

namespace {

/// The hero and the troops of one army, of all armies of a city, or of the reinforcements on a tile.
class ArmiesViewTroopPopup final : public DocumentController {
    void onLoad() override {
        // Read before either path runs, because build() depends on it.
        _mobileTraps = GameFeatureProvince::isActive("MobileTrapsFeature");
        closeOnClick("armies_viewtroop_popup_1");
        // Any request parameter rules out the local data. A request with another name therefore
        // loads nothing and does not fall back to gatherLocal().
        if (param("request"_k).isPresent()) {
            if (param("request"_k) == "get_tile_reinforcement_troops")
                fetchReinforcements();
            return;
        }
        gatherLocal();
    }

    // The title changes at once, while the details are filled only when the answer arrives.
    void fetchReinforcements() {
        setLocalizedText("title", "army_type_reinforce");
        const Value tile = param("tile"_k);
        netRequest({.controller = "alliance",
                    .action = "get_tile_reinforcement_troops",
                    .params = {{"province_id", tile["province_id"_k]},
                               {"chunk_id", tile["chunk_id"_k]},
                               {"tile_id", tile["tile_id"_k]}},
                    .callback = [this](const Value& answer) {
                        std::optional<HeroLine> hero;
                        // An empty hero name means that there is no hero, and the popup then has
                        // no hero section.
                        if (const std::string name = answer["hero_name"_k].text(); !name.empty())
                            hero = HeroLine{Hero::DisplayName(name), answer["hero_level"_k].integer()};
                        std::vector<UnitLine> lines;
                        for (const auto& [unitId, count] : answer["troops"_k].fields())
                            lines.push_back(
                                {Value(unitId).integer(), unitName(Value(unitId).integer()), count.number()});
                        build(hero, lines);
                    }});
    }

    // Without an army id, all armies of the city count. If army 1 has no hero and army 2 has one,
    // the popup shows the hero of army 2 above the units of both. A unit type present in both
    // armies gets two rows, as nothing is merged.
    void gatherLocal() {
        const int cityId = param("city_id"_k).integer();
        const std::optional<int> armyId = param("army_id"_k).optionalInteger();
        std::optional<HeroLine> hero;
        for (const Ref<Army>& army : Army::GetAll()) {
            if (army->city_id() != cityId || (armyId && army->id() != *armyId) || army->integer("hero_id"_k) == 0)
                continue;
            // A hero id without a hero record does not end the search; the next matching army is
            // tried. The first hero found wins.
            if (const Ref<Hero> found = Hero::Get(army->integer("hero_id"_k))) {
                hero = HeroLine{found->displayName(), found->level()};
                break;
            }
        }
        std::vector<UnitLine> lines;
        for (const Ref<ArmyUnit>& units : ArmyUnit::GetAll()) {
            if (units->city_id() == cityId && (!armyId || units->army_id() == *armyId))
                lines.push_back({units->unit_id(), unitName(units->unit_id()), units->unit_count()});
        }
        build(hero, lines);
    }

    // The shared end of both paths. The order of the pieces is fixed: hero if present, total,
    // column titles, then the unit rows.
    void build(const std::optional<HeroLine>& hero, const std::vector<UnitLine>& lines) {
        Markup details;
        if (hero)
            details = details + ArmiesViewTroopVariant::HeroRml(hero->name, hero->level);
        double total = 0;
        std::vector<UnitLine> troops;
        std::vector<UnitLine> traps;
        for (const UnitLine& line : lines) {
            total += line.count;
            const Unit* unit = Unit::Get(line.id);
            if (unit && (unit->isAnyBarrackUnit() || unit->isBeast()))
                troops.push_back(line);
            else if (unit && unit->isWallUnit())
                traps.push_back(line);
        }
        details = details +
                  ArmiesViewTroopVariant::TroopTotalRml(
                      localize("heading_troops_with_action", {{"action", param("action"_k)}}), comma_format(total)) +
                  ArmiesViewTroopVariant::TroopTitleRml();
        // Without the mobile traps feature the rows keep the order in which they were collected.
        // With it, troops come first and traps after them, each group in its collected order.
        std::vector<UnitLine> rows = lines;
        if (_mobileTraps) {
            rows = troops;
            rows.insert(rows.end(), traps.begin(), traps.end());
        }
        // Even indexes are dark and odd ones light, so rows 0, 1 and 2 read dark, light, dark
        // below the light title row.
        for (std::size_t index = 0; index < rows.size(); ++index)
            details = details + markup("<div class='row hbox spread {}'><div>{}</div><div donttranslate='true'>{}</div>"
                                       "</div>",
                                       index % 2 == 0 ? "chart_background_dark" : "chart_background_light",
                                       rows[index].name, comma_format(rows[index].count));
        setMarkup("details", details);
    }

    // Set once in onLoad() and only read afterwards.
    bool _mobileTraps = false;
};

} // namespace

void Register() {
    Documents::Register<ArmiesViewTroopPopup>(kDocument);
}

} // namespace ArmiesViewTroop

} // namespace veldrane
