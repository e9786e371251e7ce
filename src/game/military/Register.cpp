/*
 * Enters the military part of the game into the registries of the framework. Register is the
 * single entry point: it adds the push destination for heroes, the requirement handlers, the data
 * classes, the observers for captured heroes, and then the screens and views. Neighbouring
 * features such as troops, missiles and formations bring their own Register, which is called from
 * here. What it registers is found later by name or type, so a class left out here is not known to
 * those registries through this function.
 */
#include "game/military/Register.h"

#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "game/app/GotoManager.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/hud/HudPieces.h"
#include "game/military/heroes/BonusRequirement.h"
#include "game/military/heroes/CapturedHero.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/HeroPages.h"
#include "game/military/heroes/HeroRequirementChecks.h"
#include "game/military/heroes/HeroRequirementRows.h"
#include "game/military/heroes/HeroSlot.h"
#include "game/military/heroes/HeroTarget.h"
#include "game/military/heroes/PVETarget.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/BeastPage.h"
#include "game/military/heroes/beasts/Pets.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/heroes/buffs/HeroBuffs.h"
#include "game/military/heroes/captivity/CapturedHeroBenefitData.h"
#include "game/military/heroes/captivity/HeroAttackStreak.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/presets/HeroPresetUI.h"
#include "game/military/heroes/roster/CityGarrisonSlot.h"
#include "game/military/heroes/roster/GarrisonPage.h"
#include "game/military/heroes/roster/GarrisonSlot.h"
#include "game/military/heroes/roster/HeroAction.h"
#include "game/military/heroes/roster/HeroHallPage.h"
#include "game/military/heroes/roster/HeroProfileGotoDestination.h"
#include "game/military/heroes/roster/HeroSummon.h"
#include "game/military/heroes/screens/GraveyardPage.h"
#include "game/military/heroes/screens/HeroCapturedProfile.h"
#include "game/military/heroes/screens/HeroDeadProfile.h"
#include "game/military/heroes/screens/HeroScreens.h"
#include "game/military/heroes/screens/HeroSelectionLayout.h"
#include "game/military/heroes/screens/HeroSelectionView.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/marches/MarchesHotKey.h"
#include "game/military/marches/formation/Register.h"
#include "game/military/marches/missiles/Register.h"
#include "game/military/marches/screens/Register.h"
#include "game/military/troops/Register.h"

namespace veldrane::MilitaryFeature {

namespace {

// Gives false when the push carries no data that can be decoded, and then opens no page.
bool handleHero(std::string_view, const Value& qd) {
    const Value data = PushDestinations::DecodedData(qd, "hero page");
    if (!data)
        return false;
    const Value heroId = data["hero_id"_k];
    // A missing `hero_id`, or one that is not a number, leads to hero 1; a numeric 7 leads to hero
    // 7.
    HeroPages::loadHeroPage(heroId.isNumber() ? heroId.integer() : 1);
    return true;
}

} // namespace

void Register() {
    // The text must match the destination named in the push, since handleHero is looked up by it.
    PushDestinations::Add("hero", handleHero);
    HeroRequirementRows::Register();
    HeroRequirementChecks::Register();
    TroopsFeature::Register();

    HeroSlot::Subclass();
    PVETarget::Subclass();
    HeroLevel::Subclass();
    CustomHeroDefinition::Subclass();
    // The two spellings are not interchangeable by habit: BonusRequirement is a StaticRecord and
    // uses Subclass, while CapturedHero is a SyncedRecord and uses _subclass. Look at the base of
    // a new class before copying a neighbouring line.
    BonusRequirement::Subclass();
    HeroesLevelRequirement::Subclass();
    CustomHeroXp::Subclass();
    HeroPortrait::Subclass();
    HeroPrizeCaveModelData::Subclass();
    HeroRarity::Subclass();
    CustomHeroAssets::Subclass();
    CustomHeroShowcaseData::Subclass();
    HeroAssetData::Subclass();
    ElementType::Subclass();
    HeroSpecifier::Subclass();
    HeroTarget::Subclass();
    Hero::_subclass();
    EmpireHeroSlot::_subclass();
    HeroPresetTarget::Subclass();
    HeroPreset::_subclass();
    HeroPresetUI::Subclass();
    BuffHero::Subclass();
    HeroBuff::_subclass();
    HeroBuffOwned::_subclass();
    CapturedHero::_subclass();
    HeroScreens::Register();
    Beast::Subclass();
    BeastLevelItem::Subclass();
    BeastLevelTarget::Subclass();
    // Subscribes to the four capture events and does nothing while those subscriptions exist, so
    // running it again does not double the toasts. CapturedHero::_clearClass drops them, and after
    // that this call is needed again before toasts appear.
    CapturedHero::registerRTE();
    CapturedHeroBenefitData::Subclass();
    HeroAttackStreak::Subclass();
    HeroAction::Subclass();
    HeroSummon::Subclass();
    GarrisonSlot::Subclass();
    CityGarrisonSlot::_subclass();
    SyncedBeastUnit::_subclass();
    PetMonsterType::Subclass();
    EmpirePetMonster::_subclass();

    Army::_subclass();
    ArmyUnit::_subclass();
    MissilesFeature::Register();
    MarchScreens::Register();
    FormationFeature::Register();
    // Hands over the two functions without calling them, so the hot key is neither shown nor
    // hidden at this point.
    HudPieces::AddToggle(HudPiece::MarchesHotKey, MarchesHotKey::show, MarchesHotKey::hide);

    // Documents and views are entered under a name constant rather than a literal, so whoever
    // opens them can use the same constant. The one for HeroSelectionView lives in
    // HeroSelectionLayout and not in the view.
    Documents::Register<GraveyardPage>(GraveyardPage::kDocument);
    Documents::Register<HeroCapturedProfile>(HeroCapturedProfile::kDocument);
    MVCView::Register<HeroDeadProfile>(HeroDeadProfile::kName);
    MVCView::Register<HeroSelectionView>(HeroSelectionLayout::kView);
    // Takes no name here; the type alone is passed.
    GotoManager::Register<HeroProfileGotoDestination>();
    BeastPage::Register();
    HeroHallPage::Register();
    GarrisonPage::Register();
}

} // namespace veldrane::MilitaryFeature
