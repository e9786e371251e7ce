#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/Power.h"

namespace veldrane::sandbox {

class ChatServer;
class TestStore;

void addAccountRules(Rules& rules);
/// Kept apart from the rest: it needs the chat server, which the tests of the rules go without.
void addChatRules(Rules& rules, ChatServer& chat);
/// Kept apart too: redeeming needs the test store that signs the receipts.
void addPurchaseRules(Rules& rules, const TestStore& store);
void addSaleRules(Rules& rules);
void addAllianceRules(Rules& rules);
/// The alliance's public profile, statistics, renaming and hand-over.
void addAllianceProfileRules(Rules& rules);
void addAllianceCaveRules(Rules& rules);
void addAllianceWarRules(Rules& rules);
void addAllianceGiftRules(Rules& rules);
void addAllianceGroupRules(Rules& rules);
/// Invitations into an alliance: sent from the chat, taken up or turned down from the page of a player of none.
void addAllianceInviteRules(Rules& rules);
void addBattleMarkRules(Rules& rules);
void addTerritoryRules(Rules& rules);
void addAllianceResearchRules(Rules& rules);
void addBotRules(Rules& rules);
void addBannerRules(Rules& rules);
void addBeastRules(Rules& rules);
void addBeastSkillResetRules(Rules& rules);
void addBlogRules(Rules& rules);
void addBoostPresetRules(Rules& rules);
/// The conversion stores of the city's buildings, where recipes turn crafting parts and resources into items.
void addConvertRules(Rules& rules);
/// The cosmetics that players own and the map shows: city skins, a victor's mark on a razed city, an attack's effect.
void addCosmeticRules(Rules& rules);
void addBuildingRules(Rules& rules);
void addCaptureRules(Rules& rules);
void addCasinoRules(Rules& rules);
void addCityWallRules(Rules& rules);
/// Invaders who besiege the city, break in and camp on its plots until they are driven out.
void addCityInvasionRules(Rules& rules);
void addCityRules(Rules& rules);
/// One job per building of the city, where the gate lets each academy and barracks work beside the others.
void addCityBuildingQueueRules(Rules& rules);
void addCraftRules(Rules& rules);
void addDungeonRules(Rules& rules);
void addDungeonExploreRules(Rules& rules);
void addEmpireNoticeRules(Rules& rules);
void addBundleRules(Rules& rules);
void addChestRules(Rules& rules);
void addConsentRules(Rules& rules);
/// The debug actions of the developer commands, and the issue tracker that their reports go to.
void addDebugRules(Rules& rules);
void addEventRules(Rules& rules);
void addExpansionRules(Rules& rules);
void addFishingRules(Rules& rules);
void addGiftRules(Rules& rules);
void addHeroRules(Rules& rules);
/// The items that give heroes energy, levels and skill points, and beasts levels and skill points.
void addHeroItemRules(Rules& rules);
void addHeroPresetRules(Rules& rules);
void addHeroSummonRules(Rules& rules);
void addHeroGarrisonRules(Rules& rules);
void addItemRules(Rules& rules);
void addKingdomRules(Rules& rules);
/// The loot cache that lies near each client's city, whose pieces of loot armies carry off.
void addLootTileRules(Rules& rules);
void addLoginStreakRules(Rules& rules);
void addMapRules(Rules& rules);
/// What the market event brings onto the map near the black markets, creatures and a ruin, which leave when it ends.
void addMapEventRules(Rules& rules);
void addMailRules(Rules& rules);
void addMarchRules(Rules& rules);
/// The combat presets of the city, written by the two preset items.
void addMarchPresetRules(Rules& rules);
void addMarketRules(Rules& rules);
void addMissileRules(Rules& rules);
void addMonsterRules(Rules& rules);
/// The pantheon's blessings, which the city calls on and releases.
void addPantheonRules(Rules& rules);
/// The pets kept in the slots that a player's alliance gives.
void addPetRules(Rules& rules);
void addPreferenceRules(Rules& rules);
void addPrizeCaveRules(Rules& rules);
void addProductionRules(Rules& rules);
void addProfileRules(Rules& rules);
void addProvinceRules(Rules& rules);
/// Camps that a player's scouts locate near the city, seen and raided by that player alone.
void addPrivateTileRules(Rules& rules);
/// Beasts that a member locates for the whole alliance, which its members see and hunt.
void addAllianceTargetRules(Rules& rules);
void addQuestRules(Rules& rules);
void addResearchRules(Rules& rules);
/// The ruins that stand around each client's city, and what their holders may do with them.
void addRuinRules(Rules& rules);
void addServiceRules(Rules& rules);
void addSkillRules(Rules& rules);
/// Learning for the player, in one call, the other skills that a skill's next levels ask for.
void addSkillRequirementRules(Rules& rules);
void addSpeedupSplitRules(Rules& rules);
/// The tiers of speed-ups: which work names one, and which items it then takes.
void addSpeedupTierRules(Rules& rules);
void addSpenderRules(Rules& rules);
void addSubscriptionRules(Rules& rules);
void addTimedQuestRules(Rules& rules);
void addTreasuryRules(Rules& rules);
void addTroopRules(Rules& rules);
void addTutorialRules(Rules& rules);
void addWarrantRules(Rules& rules);
void addVipRules(Rules& rules);
void addWatchtowerRules(Rules& rules);
/// The black markets of the world map, which a hero enters to buy for market credits.
void addWorldMarketRules(Rules& rules);
/// Caravans of resources between the members of an alliance.
void addTradeRules(Rules& rules);

/// The order is that of the steps for a new player and for a tick.
inline Rules allRules() {
    Rules rules;
    addAccountRules(rules);
    addConsentRules(rules);
    addDebugRules(rules);
    addCityRules(rules);
    addBuildingRules(rules);
    addBannerRules(rules);
    addMonsterRules(rules);
    addCityWallRules(rules);
    addCityInvasionRules(rules);
    addProductionRules(rules);
    addEmpireNoticeRules(rules);
    addDungeonRules(rules);
    addDungeonExploreRules(rules);
    addPetRules(rules);
    addResearchRules(rules);
    addTroopRules(rules);
    // After the research and training steps, so that it frees the buildings of the jobs they finished.
    addCityBuildingQueueRules(rules);
    addCaptureRules(rules);
    addServiceRules(rules);
    addItemRules(rules);
    addSpeedupTierRules(rules);
    addHeroRules(rules);
    addHeroItemRules(rules);
    addVipRules(rules);
    addCraftRules(rules);
    addConvertRules(rules);
    addSkillRules(rules);
    addSkillRequirementRules(rules);
    addBeastRules(rules);
    addBeastSkillResetRules(rules);
    addHeroPresetRules(rules);
    addHeroSummonRules(rules);
    addHeroGarrisonRules(rules);
    addBoostPresetRules(rules);
    addChestRules(rules);
    addBundleRules(rules);
    addPrizeCaveRules(rules);
    addMarketRules(rules);
    addPreferenceRules(rules);
    addProfileRules(rules);
    addBlogRules(rules);
    addKingdomRules(rules);
    addProvinceRules(rules);
    addWarrantRules(rules);
    addMapRules(rules);
    addPrivateTileRules(rules);
    addAllianceTargetRules(rules);
    addRuinRules(rules);
    addWorldMarketRules(rules);
    addMapEventRules(rules);
    addExpansionRules(rules);
    addMarchRules(rules);
    addTradeRules(rules);
    addMarchPresetRules(rules);
    addMissileRules(rules);
    addPantheonRules(rules);
    addWatchtowerRules(rules);
    addTutorialRules(rules);
    addAllianceRules(rules);
    addAllianceProfileRules(rules);
    addAllianceWarRules(rules);
    addAllianceGroupRules(rules);
    addAllianceInviteRules(rules);
    addAllianceGiftRules(rules);
    addBattleMarkRules(rules);
    addTerritoryRules(rules);
    addAllianceResearchRules(rules);
    addMailRules(rules);
    addQuestRules(rules);
    addTimedQuestRules(rules);
    addGiftRules(rules);
    addLoginStreakRules(rules);
    addSaleRules(rules);
    addSpenderRules(rules);
    addTreasuryRules(rules);
    addSpeedupSplitRules(rules);
    addSubscriptionRules(rules);
    addCasinoRules(rules);
    addFishingRules(rules);
    // After the ruins and the dig site, which lie nearer the city.
    addLootTileRules(rules);
    addAllianceCaveRules(rules);
    addBotRules(rules);
    // After a new bot has raised its city.
    addCosmeticRules(rules);
    // Last, since it counts what the other rules' actions did.
    addEventRules(rules);
    // After every other step of a tick, so that the power counts what they finished.
    addPowerRules(rules);
    return rules;
}

} // namespace veldrane::sandbox
