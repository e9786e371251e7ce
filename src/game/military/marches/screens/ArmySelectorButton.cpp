/*
 * Shows how many armies the player owns and, while the list is open, one tappable row per army.
 * The drawing is done by refresh, which runs on a tap of the button, on Army's signal and on a
 * one-second timer, and which rebuilds the rows from scratch while the list is open. _listOpen is
 * the only state of its own kept between runs.
 */
#include "game/military/marches/screens/ArmySelectorButton.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/MarchingCityTimer.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/world/WorldScene.h"

namespace veldrane {

void ArmySelectorButton::onLoad() {
    onClick("armies_btn", [this] { toggleList(); });
    listenTo<Army>([this] { refresh(); });
    // The remaining times are plain text written once per refresh, so this tick is what makes them
    // count down.
    every(1, [this] { refresh(); });
}

void ArmySelectorButton::toggleList() {
    _listOpen = !_listOpen;
    refresh();
}

void ArmySelectorButton::refresh() {
    std::vector<Ref<Army>> owned;
    for (const Ref<Army>& army : Army::GetAll()) {
        if (Army::isArmyOwned(army->type()))
            owned.push_back(army);
    }
    setText("armies_count", static_cast<int>(owned.size()));
    // An open list with no armies is hidden but _listOpen stays true, so it comes back without a
    // tap once there is an army again.
    setVisible("army_list", _listOpen && !owned.empty());
    if (!_listOpen)
        return;
    removeChildren("army_list");
    for (const Ref<Army>& army : owned) {
        const Ref<MarchingCityTimer> entry = make<MarchingCityTimer>(Army::getKey(*army), army);
        const Subtree row = append("army_list", markup("<div class='army_row'><img id='icon'/> <span id='what'></span> "
                                                       "<span id='where'></span> <span id='left'></span></div>"));
        row.setImage("icon", entry->getIcon());
        row.setLocalizedText("what", army->getDisplayAction());
        const std::vector<DisplayText> texts = entry->getTimerTexts();
        if (texts.size() > 1)
            row.setMarkup("where", texts[1].toMarkup());
        row.setText("left", NumberFormatter::formatTimer(army->getMarchTimeRemaining()));
        // Only the ids and the type are captured, since the army may be gone by the time of the
        // tap; it is looked up again then.
        row.onClick("", [cityId = army->city_id(), armyId = army->id(), type = army->type()] {
            if (type == WorldMapArmyGlobals::type::MISSILE) {
                MarchingCityTimer::GoToMissile(cityId, armyId);
                return;
            }
            const Ref<Army> shown = Army::Get(cityId, armyId);
            const Ref<Empire> empire = Empire::current();
            if (!shown || !empire)
                return;
            const std::string follow = WorldMapArmy::generateKey(empire->user_id(), empire->id(), cityId, armyId);
            // A returning army opens the map at its from_ tile, any other at its dest_ tile.
            const bool returning = shown->isReturning();
            const TileLocation at{shown->integer(returning ? "from_province_id"_k : "dest_province_id"_k),
                                  shown->integer(returning ? "from_chunk_id"_k : "dest_chunk_id"_k),
                                  shown->integer(returning ? "from_tile_id"_k : "dest_tile_id"_k)};
            WorldScene::OpenTo(at);
            if (const Ref<WorldScene> scene = WorldScene::GetInstance())
                scene->follow_army_key = follow;
        });
    }
}

} // namespace veldrane
