/*
 * Hooks the casino, the minigame, fishing and the treasure maps into the game's registries through
 * a single call. Records synced for the player register with _subclass and sheet records with
 * Subclass, next to the screens, the item use and the HUD toggle that work on them.
 */
#include "game/modes/attractions/Register.h"

#include "game/hud/HudPieces.h"
#include "game/modes/attractions/CasSpinLayout.h"
#include "game/modes/attractions/CasinoGame.h"
#include "game/modes/attractions/CasinoHotKey.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/modes/attractions/EmpireMinigame.h"
#include "game/modes/attractions/EmpireTreasureJournal.h"
#include "game/modes/attractions/FishingFishDef.h"
#include "game/modes/attractions/FishingItemUses.h"
#include "game/modes/attractions/FishingLevel.h"
#include "game/modes/attractions/FishingLocationDef.h"
#include "game/modes/attractions/FishingLocationState.h"
#include "game/modes/attractions/FishingTarget.h"
#include "game/modes/attractions/TreasureMaps.h"
#include "game/modes/attractions/screens/CasinoScreens.h"
#include "game/modes/attractions/screens/FishingScreens.h"

namespace veldrane::AttractionsFeature {

void Register() {
    FishingItemUses::Register();
    EmpireCas::_subclass();
    CasSpinLayout::Subclass();
    CasinoGame::Subclass();
    // Binds the casino's documents and also the view of the free-spin shortcut, which the toggle
    // below shows and hides.
    CasinoScreens::Register();
    HudPieces::AddToggle(HudPiece::CasinoHotKey, CasinoHotKey::show, CasinoHotKey::hide);
    EmpireMinigame::_subclass();
    FishingFishDef::Subclass();
    FishingLevelDef::Subclass();
    FishingLevel::_subclass();
    FishingLocationDef::Subclass();
    FishingLocationState::_subclass();
    FishingTarget::Subclass();
    FishingScreens::Register();
    EmpireTreasureMap::_subclass();
    // A journal finds its map through TreasureMapItem, so the lookup relies on both kinds of
    // record.
    EmpireTreasureJournal::_subclass();
    TreasureMapItem::Subclass();
    TreasureMapPiece::Subclass();
}

} // namespace veldrane::AttractionsFeature
