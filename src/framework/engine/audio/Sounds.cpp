/*
 * Turns a sound's name, known only at run time, into the constant of that name from the header.
 * The names sit in a compile-time table, and `find` walks it from the top until one matches. C++
 * cannot look a constant up by its identifier, so the table repeats each identifier as text, and
 * the two must be kept in step by hand.
 */
#include "framework/engine/audio/Sounds.h"

#include <utility>

namespace veldrane::Sounds {
namespace {

// A sound added to the header also needs a line here. Without it, code that uses the constant
// still works, but `find` treats the name as unknown. The alphabetical order is only for readers,
// as the search does not rely on it.
constexpr std::pair<std::string_view, SoundLiteral> kByName[] = {
    {"allianceCreateAlliance", allianceCreateAlliance},
    {"bookmark", bookmark},
    {"buffBuy", buffBuy},
    {"buildingBuildBtn", buildingBuildBtn},
    {"buildingCompleted", buildingCompleted},
    {"buildingConstruction", buildingConstruction},
    {"buildingInstantBuildBtn", buildingInstantBuildBtn},
    {"buildingSpeedUp", buildingSpeedUp},
    {"caveHrActivate", caveHrActivate},
    {"caveHrDeactivate", caveHrDeactivate},
    {"caveKill", caveKill},
    {"caveMusic", caveMusic},
    {"caveWalk", caveWalk},
    {"citadelLevelUp", citadelLevelUp},
    {"cityMusic", cityMusic},
    {"cityPokeFemale", cityPokeFemale},
    {"cityPokeFemaleExcited", cityPokeFemaleExcited},
    {"cityPokeMale", cityPokeMale},
    {"citySelectTile", citySelectTile},
    {"claimMilestone", claimMilestone},
    {"claimQuest", claimQuest},
    {"dungeonAutoAttackHero", dungeonAutoAttackHero},
    {"dungeonAutoAttackMonster", dungeonAutoAttackMonster},
    {"dungeonBossBattle", dungeonBossBattle},
    {"dungeonBossEncounter", dungeonBossEncounter},
    {"dungeonChestOpen", dungeonChestOpen},
    {"dungeonHeroDodged", dungeonHeroDodged},
    {"dungeonMonsterBattle", dungeonMonsterBattle},
    {"dungeonMonsterDodged", dungeonMonsterDodged},
    {"dungeonMonsterEncounter", dungeonMonsterEncounter},
    {"dungeonMovement", dungeonMovement},
    {"dungeonMusic", dungeonMusic},
    {"dungeonReward", dungeonReward},
    {"eventPopup", eventPopup},
    {"favorStoreSelection", favorStoreSelection},
    {"globalAnnouncement", globalAnnouncement},
    {"heroEquip", heroEquip},
    {"heroLevelup", heroLevelup},
    {"itemBuy", itemBuy},
    {"itemBuyUse", itemBuyUse},
    {"itemChest", itemChest},
    {"itemTeleport", itemTeleport},
    {"itemUse", itemUse},
    {"mailDeleteMail", mailDeleteMail},
    {"mailNewMail", mailNewMail},
    {"mailNewReport", mailNewReport},
    {"mailSendMail", mailSendMail},
    {"miscBtn", miscBtn},
    {"navbarBtn", navbarBtn},
    {"provinceMusic", provinceMusic},
    {"questAllianceQuestDone", questAllianceQuestDone},
    {"questCityQuestDone", questCityQuestDone},
    {"questDailyQuestDone", questDailyQuestDone},
    {"questRefreshQuests", questRefreshQuests},
    {"trainingComplete", trainingComplete},
    {"tutorialAdvance", tutorialAdvance},
    {"worldMarchSpeedUp", worldMarchSpeedUp},
    {"worldMarching", worldMarching},
};

} // namespace

SoundEntry find(std::string_view name) {
    for (const auto& [entryName, sound] : kByName) {
        // The comparison is exact and case-sensitive: "itemUse" gives the `sfx_chime.ogg` entry,
        // while "ItemUse" matches nothing. If a name stood in the table twice, the first line
        // would win.
        if (entryName == name)
            return sound;
    }
    // Reached after the whole table was compared, also for an empty name. The caller gets a
    // default-made entry, not an error, and nothing is logged here.
    return {};
}

} // namespace veldrane::Sounds
