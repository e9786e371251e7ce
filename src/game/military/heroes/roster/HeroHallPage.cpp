#include "game/military/heroes/roster/HeroHallPage.h"

#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroController.h"
#include "game/military/heroes/roster/HeroSummonScreens.h"
#include "game/military/heroes/roster/MultiHeroCellHelper.h"

#include <string>
#include <utility>
#include <vector>

namespace veldrane::HeroHallPage {

namespace {

constexpr std::string_view kPage = "build_hero_hall_upgrade.rml";
constexpr std::string_view kRequirementsPopup = "multihero_requirements_popup.rml";
/// The tab that a look item opens the hall on, to choose the hero's new look.
constexpr int kLookTab = 2;

std::string buttonId(const CustomHeroDefinition& definition) {
    return definition.uid() + "_btn";
}

/// The look item that the player holds, which the choice spends.
const FavorItem* heldLookItem() {
    for (const FavorItem* item : FavorItem::GetAll()) {
        if (item->type() == FavorItem::kTypeHeroSelect && item->getCount() >= 1)
            return item;
    }
    return nullptr;
}

/// The first item that turns into a hero of that kind, with the one that the player holds most of first.
const FavorItem* conversionItem(const CustomHeroDefinition& definition) {
    const FavorItem* best = nullptr;
    for (const auto& [uid, count] : definition.row("conversion_items"_k).values().fields()) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        if (item && (!best || item->getCount() > best->getCount()))
            best = item;
    }
    return best;
}

class Page final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        std::vector<const CustomHeroDefinition*> definitions = CustomHeroDefinition::GetAll();
        CustomHeroDefinition::Sort(definitions);
        for (const CustomHeroDefinition* definition : definitions) {
            const Subtree cell = append(
                "hero_list", markup("<div class='hero_cell' id='{}'><img id='hero_img'/><div class='hero_cell_text'>"
                                    "<div id='hero_title' class='title'/><div id='hero_level'/>"
                                    "<div id='hero_status'/></div><div id='{}' class='button'/></div>",
                                    definition->uid(), buttonId(*definition)));
            const int definitionId = definition->id();
            cell.onClick(buttonId(*definition), [this, definitionId] { choose(definitionId); });
            _cells.emplace_back(definition, cell);
        }
        _summons.build(within("summon_list"), guard([this] { refresh(); }));
        listenTo<Hero>([this] { refresh(); });
        listenTo<EmpireInventory>([this] { refresh(); });
        // An event brings its own summon, also when its record comes after the page opened. A new event counts only
        // once the server has matched the player to it, which is told apart from its record.
        const auto eventsChanged = [this] {
            _summons.rebuildIfChanged();
            refresh();
        };
        listenTo<GameEventSolo>(eventsChanged);
        observe(GameEvents::kGameEventsUpdatedNotification, eventsChanged);
        if (param("startTab"_k).integer() == kLookTab)
            after(0, [this] { chooseLook(); });
    }

    /// Opened by a look item: the looks on offer, of which the one chosen goes to the hero who leads, for the item.
    void chooseLook() {
        const FavorItem* item = heldLookItem();
        if (!item)
            return;
        // Chosen, the look is the hall's errand done: back to where the item was used.
        const auto onChoice = [this, itemId = item->id()](Value portrait, Value gender) {
            NetController::GetInstance().netRequest({.controller = "inventory",
                                                     .action = "use_hero_select_item",
                                                     .params = {{"item_id", itemId},
                                                                {"buy", false},
                                                                {"city_id", 1},
                                                                {"portrait_id", portrait},
                                                                {"gender", gender}},
                                                     .callback = guard([this](const Value&) {
                                                         popDocument();
                                                         close();
                                                     })});
        };
        pushDocument("hero_selection.rml", {{"hero_selected", scriptFunction(onChoice)}});
    }

    void refresh() override {
        GeneralBuildingPage::refresh();
        for (const auto& [definition, cell] : _cells)
            show(cell, MultiHeroCellHelper::GetBindDataForOwnedHeroDefinition(*definition));
        _summons.refresh();
    }

    void show(const Subtree& cell, const HeroCellData& data) const {
        cell.setImage("hero_img", data.image);
        cell.setClass("hero_img", "locked_img", data.is_locked);
        // A kind that the player lacks is named by its own name where neither a hero nor its portrait names it.
        const CustomHeroDefinition* definition = CustomHeroDefinition::Get(data.def_id);
        cell.setText("hero_title", data.name.empty() ? localize(definition->getName()) : data.name);
        cell.setText("hero_level", data.level_str);
        const std::string button = buttonId(*definition);
        cell.setLocalizedText("hero_status", data.active_str);
        for (const std::string_view colour : {"red_text", "green_text", "yellow_text"})
            cell.setClass("hero_status", colour, data.active_class == colour);
        cell.setLocalizedText(button, data.button_str);
        cell.setVisible(button, !data.button_classes.hide);
        cell.setClass(button, "primary", data.button_classes.orange_btn);
        cell.setEnabled(button, !data.button_classes.disabled_btn);
    }

    /// A hero that the player lacks shows what unlocks it; one that waits at home takes the lead.
    void choose(int definitionId) {
        const CustomHeroDefinition* definition = CustomHeroDefinition::Get(definitionId);
        if (!definition)
            return;
        const HeroCellData data = MultiHeroCellHelper::GetBindDataForOwnedHeroDefinition(*definition);
        if (data.is_locked) {
            Popup::LoadModal(kRequirementsPopup, {{"hero_def_id", definitionId}});
            return;
        }
        if (data.is_active || !data.button_classes.navigation)
            return;
        waitRequest(buttonId(*definition),
                    {.controller = "hero", .action = "activate_hero", .params = {{"hero_id", definitionId}}});
    }

    std::vector<std::pair<const CustomHeroDefinition*, Subtree>> _cells;
    HeroSummonScreens::SummonList _summons;
};

/// What unlocking a hero of one kind takes: one of the items that turn into it.
class RequirementsPopup final : public DocumentController {
    void onLoad() override {
        const CustomHeroDefinition* definition = CustomHeroDefinition::Get(param("hero_def_id"_k).integer());
        closeOnClick("close");
        if (!definition) {
            setLocalizedText("needs", "multihero_requirements_none");
            hide("unlock");
            return;
        }
        _definitionId = definition->id();
        setLocalizedText("title", "multihero_requirements_title", {{"name", localize(definition->getName())}});
        setImage("unlock_hero_image", definition->getImage());
        const FavorItem* item = conversionItem(*definition);
        setVisible("unlock", item != nullptr);
        if (!item) {
            setLocalizedText("needs", "multihero_requirements_none");
            return;
        }
        setImage("item_image", item->getImage());
        setLocalizedText("needs", "multihero_requirements_needs",
                         {{"item", localize(item->getName())}, {"count", item->getCount()}});
        setEnabled("unlock", item->getCount() >= 1);
        onClick("unlock", [this] { unlock(); });
    }

    void unlock() {
        if (std::exchange(_sent, true))
            return;
        HeroController::UnlockHero(_definitionId, this)
            .next(guard([this](const Value&) { close(); }), guard([this](const Value&) { _sent = false; }));
    }

    int _definitionId = 0;
    bool _sent = false;
};

} // namespace

void Register() {
    HeroSummonScreens::Register();
    Documents::Register<Page>(kPage);
    Documents::Register<RequirementsPopup>(kRequirementsPopup);
}

} // namespace veldrane::HeroHallPage
