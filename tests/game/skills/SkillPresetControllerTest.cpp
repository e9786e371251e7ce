/*
 * Drives the skill purchase controllers and the preset controller of hero skills against a
 * scripted server. The fixture syncs one hero, a skill sheet and two skill categories. A test then
 * calls a controller, runs a frame and takes the resulting request by its endpoint to read its
 * parameters. Where a popup stands between the call and the request, the test taps it through the
 * screen.
 */
#include "framework/settings/GameSettings.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/SkillPurchaseControllers.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class SkillControllers : public testing::Test {
protected:
    SkillControllers() {
        syncPlainPlayer();
        defineSheet("HeroSkillCategory", R"([{"id": 1, "uid": "hero_skill_category_hero", "type": "Hero", "type_id": 0},
            {"id": 2, "uid": "hero_skill_category_monster", "type": "Monster", "type_id": 1}])");
        defineSheet("HeroSkill", R"([{"id": 7, "uid": "edge", "type": "Hero", "levels": [{"point_cost": 1}]}])");
        syncRecord("hero", "1", {{"level", 10}, {"is_active", 1}, {"status", 0}});
    }
    ScriptedServer& server() { return client.server(); }

    // Declared before the screen, which is built from it. Both are ready before the constructor's
    // body runs, so the records and sheets synced there reach a running client.
    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(SkillControllers, APresetControllerKeysAndUnlocksBySkillPresetOrGearPreset) {
    const Ref<Hero> hero = Hero::Get(1);
    HeroSkillPresetPurchaseController skillPreset(hero, 7, 0, nullptr, 2);
    // The key joins hero 1, the preset and skill 7. Skill preset slot 2 reads as 1000002, while
    // gear preset slot 4 below stays 4, so the two kinds of slot keep apart.
    EXPECT_EQ(skillPreset.key(), "1.1000002.7");
    EXPECT_TRUE(skillPreset.canLearnMasteredSkills());
    skillPreset.unlockSkillRequirements(std::nullopt, {});
    client.frame();
    ScriptedRequest& bySkillPreset = server().next("hero/unlock_skill_requirements_for_skillpresetskill");
    EXPECT_EQ(bySkillPreset.params["preset_slot_id"].integer(), 2);
    // An absent choice of the highest level is sent as 0, like a plain no; the true passed below
    // is sent as 1.
    EXPECT_EQ(bySkillPreset.params["max_level"].integer(), 0);
    bySkillPreset.answer();

    syncRecord("hero_preset", "1.4", {{"equips", Value::map()}});
    HeroSkillPresetPurchaseController gearPreset(hero, 7, 0, HeroPreset::Find(1, 4), std::nullopt);
    EXPECT_EQ(gearPreset.key(), "1.4.7");
    EXPECT_FALSE(gearPreset.canLearnMasteredSkills());
    gearPreset.unlockSkillRequirements(true, {});
    client.frame();
    ScriptedRequest& byGearPreset = server().next("hero/unlock_skill_requirements_for_presetskill");
    EXPECT_EQ(byGearPreset.params["preset_slot_id"].integer(), 4);
    EXPECT_EQ(byGearPreset.params["max_level"].integer(), 1);

    HeroSkillPurchaseController learned(hero, 7, 0);
    EXPECT_EQ(learned.key(), "1.7");
    EXPECT_FALSE(learned.getSkill());
}

TEST_F(SkillControllers, EquippingRefusesAnEmptySlotAndSendsAtOnceWithoutTheConfirmation) {
    auto& controller = HeroSkillPresetController::GetInstance();
    const auto& presets = controller.getAllPresets();
    ASSERT_EQ(presets.size(), 10u);
    EXPECT_TRUE(presets.at(3)->isLocal());
    EXPECT_EQ(presets.at(3)->getDescription(), "Skill Preset 3");

    controller.equipPresetFromSlot(nullptr, std::nullopt, 3);
    client.frame();
    EXPECT_EQ(screen.text("description"), "This skill preset has no skills yet.");
    screen.tap("ok");
    EXPECT_EQ(server().count("hero/equip_hero_skill_preset_to_hero"), 0);

    // Four points in the monster tree, type 1, leave the preset empty for tree 0 but not as a
    // whole, and the whole is what lets it be equipped.
    syncRecord("hero_skill_preset", "1.3", {{"assigned_points_monster", 4}});
    EXPECT_TRUE(HeroSkillPreset::SafeGet(1, 3)->isEmptyPreset(0)) << "its points are in another tree";
    EXPECT_FALSE(HeroSkillPreset::SafeGet(1, 3)->isEmptyPreset());
    EXPECT_EQ(HeroSkillPreset::GetAssignedPresetPoints(HeroSkillPreset::SafeGet(1, 3).get(), 1), 4);
    controller.equipPresetFromSlot(nullptr, std::nullopt, 3);
    client.frame();
    EXPECT_EQ(server().count("hero/equip_hero_skill_preset_to_hero"), 0) << "the player confirms first";
    screen.tap("ok");
    ScriptedRequest& ontoHero = server().next("hero/equip_hero_skill_preset_to_hero");
    EXPECT_EQ(ontoHero.params["hero_skill_preset_slot_id"].integer(), 3);
    ontoHero.answer();
    GameSettings::SetOption("skill_preset_confirm", 0);
    // With the option at 0 no tap is needed. The second argument picks the target: absent means
    // the hero, 2 means gear preset slot 2, which has its own endpoint.
    controller.equipPresetFromSlot(nullptr, 2, 3);
    client.frame();
    ScriptedRequest& ontoPreset = server().next("hero/equip_hero_skill_preset_to_preset");
    EXPECT_EQ(ontoPreset.params["hero_preset_slot_id"].integer(), 2);
}

} // namespace
} // namespace veldrane
