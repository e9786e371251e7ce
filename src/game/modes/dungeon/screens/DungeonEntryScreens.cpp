/*
 * Lets the player pick a dungeon and a floor and start a run. The root page lists the active
 * dungeons, and a click on one pushes the entry page with the dungeon's uid as its parameter. Both
 * pages keep no copy of the run's state: they ask EmpireExplorerDungeon::current() at each drawing
 * and each click, and redraw whole when told of a change. Whether a run is under way decides both:
 * the root page then hides its explore buttons, and the entry page closes.
 */
#include "game/modes/dungeon/screens/DungeonEntryScreens.h"

#include "base/Markup.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Documents.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/model/ExplorerDungeonMove.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/research/LinearResearch.h"
#include "game/research/screens/LinearResearchPage.h"
#include "platform/rml/Element.h"

namespace veldrane {
namespace {

/// The research category of the hero's training in the dungeon's abilities, laid out as linear research.
constexpr std::string_view kTrainingCategory = "research_dungeon_training";

// Reads ids from comma-separated text, keeping their order and any duplicates. Empty pieces and
// pieces that give no integer are dropped, so "4,,9" yields 4 and 9.
std::vector<int> idsOf(const std::string& list) {
    std::vector<int> ids;
    for (const std::string& piece : strings::split(list, ",", strings::EmptyParts::Skip))
        if (const std::optional<int> id = Value(piece).optionalInteger())
            ids.push_back(*id);
    return ids;
}

/// The explorer dungeon building's page: the move pool, the run under way with its return and leave, and the dungeons
/// that are open, each leading to its entry page.
class DungeonRootPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // The page owns the move view, started here and stopped when the page closes.
        _moves = std::make_unique<ExplorerDungeonMoveView>(find("move_view"));
        _moves->start();
        onClose([this] { _moves->stop(); });
        // The dungeon is looked up at the click, not captured, since the current one may have
        // changed or gone since the page was set up.
        onClick("reenter_btn", [] {
            if (const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current())
                dungeon->reenterDungeon({}, true);
        });
        onClick("leave_btn", [] {
            if (const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current())
                dungeon->abandonDungeon({}, true);
        });
        setVisible("training_btn", !LinearResearch::GetSorted(kTrainingCategory).empty());
        onClick("training_btn", [] {
            pushDocument(LinearResearchPageViewController::kDocument,
                         {{"research_category_uid", std::string(kTrainingCategory)}});
        });
        // The hero is listened to as well because the run's text shows the floor number, which
        // comes from DungeonHero.
        observe(kDungeonChangedNotification, [this](const Notification&) { showDungeons(); });
        listenTo<DungeonHero>([this] { showDungeons(); });
        showDungeons();
    }

    void showDungeons() {
        const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current();
        const bool inRun = dungeon && dungeon->isInDungeon();
        setVisible("run_panel", inRun);
        if (inRun) {
            const ExplorerDungeonType* type = dungeon->getDungeonType();
            setText("run_text", localize("dungeon_root_in_run", {{"name", localize(type ? type->name() : "")},
                                                                 {"floor", DungeonHero::getFloorID()}}));
        }
        // Each redraw starts from an empty list; without this the cards would be appended a second
        // time.
        removeChildren("dungeon_list");
        const std::vector<const ExplorerDungeonType*> types = ExplorerDungeonType::GetActive();
        setVisible("no_dungeon", types.empty());
        for (const ExplorerDungeonType* type : types) {
            const Subtree card =
                append("dungeon_list",
                       markup("<div class='dungeon_card'><img class='dungeon_art' src='{}'/><div class='vbox grow'>"
                              "<div class='bold'>{}</div><div class='small muted'>{}</div></div>"
                              "<div id='explore' class='button primary compact'>{}</div></div>",
                              type->image(), localize(type->name()), localize(type->description()),
                              localize("dungeon_root_explore")));
            // During a run the dungeons stay listed but lose their button: the entry page would
            // close again in its first refresh().
            card.setVisible("explore", !inRun);
            // The handler keeps the uid and not the type; the entry page looks the type up by it.
            card.onClick("explore", [uid = type->uid()] {
                pushDocument(DungeonEntryScreens::kEntryPage, {{"dungeon_uid", uid}});
            });
        }
    }

    std::unique_ptr<ExplorerDungeonMoveView> _moves;
};

/// The entry floors of one dungeon, each with its key and what still keeps the player out.
class DungeonEntryPage final : public DocumentController {
    void onLoad() override {
        // Set before the first refresh(), which finds the dungeon's type by it.
        _uid = param("dungeon_uid"_k).text();
        // Captures the uid alone, not the page, and looks the type up at each call, with a general
        // title when there is none.
        publish("getTopTitle", [uid = _uid] {
            const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(uid);
            return localize(type ? type->name() : "dungeon_entry_title");
        });
        // Each row keeps the blocked state it was drawn with, so a change to the dungeon or the
        // moves has to build the rows anew.
        observe(kDungeonChangedNotification, [this](const Notification&) { refresh(); });
        listenTo<ExplorerDungeonMove>([this] { refresh(); });
        refresh();
    }

    void refresh() {
        const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(_uid);
        const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current();
        // Once the run has begun the page has done its work.
        if (!type || (dungeon && dungeon->isInDungeon()))
            return close();
        // The type is known from here on: an unknown uid has closed the page above, just as a run
        // under way does.
        removeChildren("floor_list");
        const auto* entries = type->getAllEntries();
        setVisible("no_floors", !entries);
        if (!entries)
            return;
        for (const auto& [floor, entry] : *entries)
            addFloor(*type, floor);
    }

    void addFloor(const ExplorerDungeonType& type, int floor) {
        const FavorItem* key = type.getRequirementKeyItem(floor);
        // A floor is free without a key item or with one of the free kind. The else branch below
        // may therefore use the key unchecked.
        const bool freeKey = !key || key->type() == FavorItem::kTypeDungeonFreeKey;
        const std::string keyText = freeKey ? localize("dungeon_entry_free")
                                            : localize("dungeon_entry_key", {{"name", localize(key->getName())}});
        const Subtree row =
            append("floor_list", markup("<div class='floor_row'><div class='vbox grow'><div class='bold'>{}</div>"
                                        "<div class='small muted'>{}</div><div id='failures' class='vbox'/></div>"
                                        "<div id='enter' class='button primary compact'>{}</div></div>",
                                        type.getFloorDisplayText(floor), keyText, localize("dungeon_entry_enter")));
        // Only a failure text blocks the floor: two kinds, one with no texts and one with two,
        // give two lines and a blocked row, while kinds without texts leave it open.
        bool blocked = false;
        if (const std::optional<ExplorerDungeonType::Failures> failures = type.getReqFailureResult(floor)) {
            for (const auto& [kind, texts] : *failures) {
                for (const std::string& text : texts) {
                    row.append("failures", markup("<div class='small bad'>{}</div>", text));
                    blocked = true;
                }
            }
        }
        row.setClass("enter", "disabled", blocked);
        // The handler tests blocked itself and does not rely on the "disabled" class to stop the
        // click.
        row.onClick("enter", [uid = _uid, floor, blocked] {
            const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current();
            if (blocked || !dungeon)
                return;
            // The hero takes the abilities trained since the last run too, as many as the slots hold.
            if (!dungeon->isRequestingDungeon()) {
                // Refreshed first, so that the list read on the next line is the renewed one.
                // While a request is under way the selection is left alone.
                dungeon->refreshSelectedAbilities();
                dungeon->setSelectedAbilityIds(idsOf(dungeon->selected_ability_id_list()));
            }
            // The page is not closed here; refresh() does that once a change is announced and the
            // dungeon reports a run.
            dungeon->enterDungeon(floor, uid, true);
        });
    }

    std::string _uid;
};

} // namespace

namespace DungeonEntryScreens {

// The root page's cards push the entry page by this same constant, so both must keep to it.
void Register() {
    Documents::Register<DungeonRootPage>(kRootPage);
    Documents::Register<DungeonEntryPage>(kEntryPage);
}

} // namespace DungeonEntryScreens

} // namespace veldrane
