/*
 * Holds the texts that tie game code to the sound sheets, as compile-time views over string
 * literals, so they need no setup and never dangle. `PostGameEvent` looks a text up in the index
 * built from the sheet's `game_event` column, by exact and case-sensitive comparison. The text is
 * therefore the contract, not the constant's name: changing one here without its rows leaves the
 * event silent, with a warning only when verbose logging is on. `PostGameEvent` takes any string,
 * so the compiler does not notice a text that has no rows.
 */
#pragma once

#include <string_view>

namespace veldrane {

/// The game events that the sound-mapping sheets may answer. Callers know them as `SoundsMapping::GAME_EVENTS`.
struct SoundGameEvents {
    // Intro
    static constexpr std::string_view INTRO_VIDEO_END = "introVideoEnd";

    // City scene
    static constexpr std::string_view ENTER_CITY_SCENE = "enterCityScene";
    static constexpr std::string_view CITY_CAMERA_CHANGED = "cityCameraChanged";
    static constexpr std::string_view BUILD_BUILDING = "buildBuilding";
    static constexpr std::string_view DELETE_BUILDING = "deleteBuilding";
    static constexpr std::string_view MOVE_ONE_GRID_UNIT = "moveOneGridUnit";
    static constexpr std::string_view PLACE_BUILDING = "placeBuilding";
    static constexpr std::string_view OPEN_RADIAL_MENU = "openRadialMenu";
    static constexpr std::string_view OPEN_BUILDING_MENU = "openBuildingMenu";
    static constexpr std::string_view OPEN_ARMY_ATTACK = "openArmyAttack";
    static constexpr std::string_view OPEN_ARMY_RECRUIT = "openArmyRecruit";
    static constexpr std::string_view TAP_DEBRIS = "tapDebris";
    static constexpr std::string_view USE_ACCOUNT_ABILITY = "useAccountAbility";
    static constexpr std::string_view TAP_INVADING_ENEMY = "tapInvadingEnemy";
    static constexpr std::string_view CITY_RECLAIMED = "cityReclaimed";
    static constexpr std::string_view CITY_FOG_REVEAL = "cityFogReveal";
    static constexpr std::string_view CONSUMABLE_ITEM_USED = "consumableItemUsed";
    // Has the same text as `CONSUMABLE_ITEM_USED`, so both reach the same rows and cannot be given
    // different sounds. Posting both for one use would run those rows twice.
    static constexpr std::string_view ON_CONSUMABLE_ITEM_USED = "consumableItemUsed";
    // The text is shorter than the constant's name: rows must say `openInventory` to be found
    // through it.
    static constexpr std::string_view OPEN_ITEM_INVENTORY = "openInventory";
    static constexpr std::string_view RESOURCE_COLLECT = "resourceCollect";
    static constexpr std::string_view POP_UP_LARGE = "popUpLarge";
    static constexpr std::string_view POP_UP_SMALL = "popUpSmall";

    // World map
    static constexpr std::string_view ENTER_WORLDMAP_SCENE = "enterWorldMapScene";
    static constexpr std::string_view OPEN_WORLDMAP_RADIAL_MENU = "openWorldMapRadialMenu";
    // Rows match on `cleanFogUnit`, as the text spells it; the wording of the constant plays no
    // part in the lookup.
    static constexpr std::string_view CLEAR_FOG_UNIT = "cleanFogUnit";
    static constexpr std::string_view ENTER_MARCH_SETUP = "enterMarchSetup";
    static constexpr std::string_view MARCH_BEGIN = "marchBegin";
    static constexpr std::string_view TELEPORT_BEGIN = "teleportBegin";
    // The mapping sees only `worldMapMove`, so a post of that text runs the same rows whatever
    // caused the move.
    static constexpr std::string_view WORLD_MAP_MOVE_BY_PVE_SEARCH = "worldMapMove";

    // Real-time combat
    static constexpr std::string_view PRE_COMBAT_SCREEN_LOADED = "preCombatScreenLoaded";
    static constexpr std::string_view ARENA_LOADED = "arenaLoaded";
    // To the mapping this is unrelated to `arenaLoaded`. A bank that a `loadBank` row brought in
    // stays held until an `unloadBank` row names it, so such a row has to be listed under the
    // event that should release it.
    static constexpr std::string_view ARENA_UNLOADED = "arenaUnloaded";
    static constexpr std::string_view CHARACTER_MATERIALIZE = "characterMaterialize";
    static constexpr std::string_view BATTLE_BEGIN = "battleBegin";
    static constexpr std::string_view ALL_CHARACTERS_ANIMATION_BEGIN = "allCharactersAnimationBegin";
    static constexpr std::string_view ULTIMATE_ABILITY_USED = "ultimateAbilityUsed";
    static constexpr std::string_view LIMIT_BREAK_ABILITY_USED = "limitBreakAbilityUsed";
    // The text carries no value. Where a parameter row has no fixed value, whoever posts the event
    // must pass one in `data` under the row's `input` name, or that row is logged as an error and
    // skipped. This holds for every event here.
    static constexpr std::string_view COMBAT_SPEED_CHANGED = "combatSpeedChanged";
    static constexpr std::string_view CHARACTER_ABILITY_INTERRUPTED = "characterAbilityInterrupted";
    static constexpr std::string_view CHARACTER_KILLED = "characterKilled";
    static constexpr std::string_view CHARACTER_COUNT_CHANGED = "characterCountChanged";
    static constexpr std::string_view ENEMY_DROPS_LOOT_ITEM = "enemyDropsLootItem";
    // Nothing is undone by itself when a pause ends: a bus muted by a `muteBus` row of this event
    // needs an `unmuteBus` row under some other event.
    static constexpr std::string_view COMBAT_PAUSED = "combatPaused";
    static constexpr std::string_view COMBAT_ABORTED = "combatAborted";
    static constexpr std::string_view BATTLE_VICTORY = "battleVictory";
    static constexpr std::string_view BATTLE_DEFEAT = "battleDefeat";
    static constexpr std::string_view EXTANT_CHARACTERS_CHANGED = "extantCharactersChanged";
    static constexpr std::string_view COMBAT_RATIO_CHANGED = "combatRatioChanged";
    static constexpr std::string_view PICK_UP_CHARACTER = "pickUpCharacter";
    static constexpr std::string_view DROP_CHARACTER = "dropCharacter";
    static constexpr std::string_view PLAYER_PICKUP_LOOT_ITEM = "playerPicksUpLootItem";
    static constexpr std::string_view COMBAT_STATUS_EFFECT = "statusEffect";
    static constexpr std::string_view COMBAT_WAVE_BEGIN = "combatWaveBegin";
    static constexpr std::string_view ASSIGN_HERO = "assignHero";
    // Distinct from `characterCountChanged`: whole texts are compared, so neither event picks up
    // the rows of the other.
    static constexpr std::string_view CURRENT_CHARACTER_COUNT_CHANGED = "currentCharacterCountChanged";
    static constexpr std::string_view HERO_GETS_HIT = "heroGetsHit";
    // There is no fallback to `battleBegin`. Sounds wanted for both kinds of battle need rows
    // under both texts, unless the caller posts both.
    static constexpr std::string_view BOSS_BATTLE_BEGIN = "bossBattleBegin";

    // Other
    static constexpr std::string_view ENTER_CAMPAIGN_MAP = "enterCampaignMap";
    static constexpr std::string_view OPEN_PLAYER_PROFILE = "openPlayerProfile";
    static constexpr std::string_view OPEN_GUILD_SCREEN = "openGuildScreen";
    static constexpr std::string_view OPEN_CHARACTER_UNLOCK_SCREEN = "openCharacterUnlockScreen";
    static constexpr std::string_view OPEN_HERO_COLLECTION = "openHeroCollection";
    static constexpr std::string_view TAP_HERO_CHARACTER = "tapHeroCharacter";
    static constexpr std::string_view HERO_SELECTED = "heroSelected";
    static constexpr std::string_view OPEN_KEYBOARD = "openKeyboard";
    static constexpr std::string_view TYPE_CHARACTER = "typeCharacter";
    static constexpr std::string_view HIT_SEND = "hitSend";
    static constexpr std::string_view SET_LANGUAGE_CODE = "setLanguageCode";
    static constexpr std::string_view ENTER_GACHA = "enterGacha";
    static constexpr std::string_view NEGATIVE_FEEDBACK = "negativeFeedback";
    static constexpr std::string_view SLIDER_START = "sliderStart";
    // Repeated posts are neither merged nor limited: a `playEvent` row here prepares and starts a
    // new audio event for each post.
    static constexpr std::string_view SLIDER_MOVE = "sliderMove";
    static constexpr std::string_view SKIP_BATTLE = "skipBattle";
};

} // namespace veldrane
