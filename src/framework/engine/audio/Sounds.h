/*
 * Binds each sound name of the client to an audio file and, for music, to a group. Code that knows
 * its sound at compile time uses a constant directly, so a misspelled name does not compile; code
 * that has only a string goes through `find`, which reads the same constants from a table.
 * `inline` lets many source files include the definitions and still share one object for each.
 */
#pragma once

#include "framework/engine/audio/SoundEntry.h"

/// The client's sounds by name: `AudioEngine::GetInstance().playSound(Sounds::itemUse)`.
namespace veldrane::Sounds {

namespace AUDIOGROUP = veldrane::AUDIOGROUP;

/// For names that are composed or come from a document. No sound for an unknown name.
SoundEntry find(std::string_view name);

// With no group given, a sound takes the default of `SoundLiteral`. Many names share a file, as
// this one does with `citadelLevelUp` and `heroLevelup`. Each use keeps its own name, so its file
// can be changed without touching the callers or the other uses.
inline constexpr SoundLiteral allianceCreateAlliance{"sfx_fanfare.ogg"};
inline constexpr SoundLiteral bookmark{"sfx_tap.ogg"};
inline constexpr SoundLiteral buffBuy{"sfx_coins.ogg"};
inline constexpr SoundLiteral buildingBuildBtn{"sfx_hammer.ogg"};
inline constexpr SoundLiteral buildingCompleted{"sfx_chime.ogg"};
// Plays the same file as `buildingBuildBtn`, so the press of the button and the construction
// cannot be told apart by ear.
inline constexpr SoundLiteral buildingConstruction{"sfx_hammer.ogg"};
inline constexpr SoundLiteral buildingInstantBuildBtn{"sfx_chime.ogg"};
inline constexpr SoundLiteral buildingSpeedUp{"sfx_whoosh.ogg"};
inline constexpr SoundLiteral caveHrActivate{"sfx_chime.ogg"};
inline constexpr SoundLiteral caveHrDeactivate{"sfx_whoosh.ogg"};
inline constexpr SoundLiteral caveKill{"sfx_hit.ogg"};
// Music names its group explicitly. Leaving out the second argument would still compile, but the
// track would fall into the default group along with the effects.
inline constexpr SoundLiteral caveMusic{"music_depths.ogg", AUDIOGROUP::MUSIC};
inline constexpr SoundLiteral caveWalk{"sfx_steps.ogg"};
inline constexpr SoundLiteral citadelLevelUp{"sfx_fanfare.ogg"};
inline constexpr SoundLiteral cityMusic{"music_city.ogg", AUDIOGROUP::MUSIC};
inline constexpr SoundLiteral cityPokeFemale{"sfx_hum_high.ogg"};
// The same file as `cityPokeFemale` for now; the separate name lets callers ask for the excited
// variant without knowing that.
inline constexpr SoundLiteral cityPokeFemaleExcited{"sfx_hum_high.ogg"};
inline constexpr SoundLiteral cityPokeMale{"sfx_hum_low.ogg"};
inline constexpr SoundLiteral citySelectTile{"sfx_tap.ogg"};
inline constexpr SoundLiteral claimMilestone{"sfx_fanfare.ogg"};
inline constexpr SoundLiteral claimQuest{"sfx_coins.ogg"};
inline constexpr SoundLiteral dungeonAutoAttackHero{"sfx_hit.ogg"};
inline constexpr SoundLiteral dungeonAutoAttackMonster{"sfx_hit.ogg"};
inline constexpr SoundLiteral dungeonBossBattle{"sfx_horn.ogg"};
inline constexpr SoundLiteral dungeonBossEncounter{"sfx_horn.ogg"};
inline constexpr SoundLiteral dungeonChestOpen{"sfx_fanfare.ogg"};
inline constexpr SoundLiteral dungeonHeroDodged{"sfx_whoosh.ogg"};
inline constexpr SoundLiteral dungeonMonsterBattle{"sfx_horn.ogg"};
inline constexpr SoundLiteral dungeonMonsterDodged{"sfx_whoosh.ogg"};
inline constexpr SoundLiteral dungeonMonsterEncounter{"sfx_horn.ogg"};
inline constexpr SoundLiteral dungeonMovement{"sfx_steps.ogg"};
// Shares both file and group with `caveMusic`. Code that has to tell the two apart must go by the
// name, since the values are equal.
inline constexpr SoundLiteral dungeonMusic{"music_depths.ogg", AUDIOGROUP::MUSIC};
inline constexpr SoundLiteral dungeonReward{"sfx_coins.ogg"};
inline constexpr SoundLiteral eventPopup{"sfx_notice.ogg"};
inline constexpr SoundLiteral favorStoreSelection{"sfx_tap.ogg"};
inline constexpr SoundLiteral globalAnnouncement{"sfx_notice.ogg"};
inline constexpr SoundLiteral heroEquip{"sfx_hammer.ogg"};
inline constexpr SoundLiteral heroLevelup{"sfx_fanfare.ogg"};
inline constexpr SoundLiteral itemBuy{"sfx_coins.ogg"};
// Buying and using in one step has one sound of its own, the coins of `itemBuy`; the chime of
// `itemUse` is not part of it.
inline constexpr SoundLiteral itemBuyUse{"sfx_coins.ogg"};
inline constexpr SoundLiteral itemChest{"sfx_fanfare.ogg"};
inline constexpr SoundLiteral itemTeleport{"sfx_whoosh.ogg"};
inline constexpr SoundLiteral itemUse{"sfx_chime.ogg"};
inline constexpr SoundLiteral mailDeleteMail{"sfx_whoosh.ogg"};
inline constexpr SoundLiteral mailNewMail{"sfx_notice.ogg"};
inline constexpr SoundLiteral mailNewReport{"sfx_notice.ogg"};
inline constexpr SoundLiteral mailSendMail{"sfx_whoosh.ogg"};
inline constexpr SoundLiteral miscBtn{"sfx_tap.ogg"};
inline constexpr SoundLiteral navbarBtn{"sfx_tap.ogg"};
inline constexpr SoundLiteral provinceMusic{"music_realm.ogg", AUDIOGROUP::MUSIC};
inline constexpr SoundLiteral questAllianceQuestDone{"sfx_chime.ogg"};
inline constexpr SoundLiteral questCityQuestDone{"sfx_chime.ogg"};
// The three quest-done names and `questRefreshQuests` all lead to the chime. Changing the sound of
// finished quests means editing each line.
inline constexpr SoundLiteral questDailyQuestDone{"sfx_chime.ogg"};
inline constexpr SoundLiteral questRefreshQuests{"sfx_chime.ogg"};
inline constexpr SoundLiteral trainingComplete{"sfx_chime.ogg"};
inline constexpr SoundLiteral tutorialAdvance{"sfx_tap.ogg"};
inline constexpr SoundLiteral worldMarchSpeedUp{"sfx_whoosh.ogg"};
inline constexpr SoundLiteral worldMarching{"sfx_steps.ogg"};

} // namespace veldrane::Sounds
