#pragma once

#include "framework/data/StaticData.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Hero;

/// A kind of hero. The player's hero of that kind has the same id.
class CustomHeroDefinition final : public StaticRecord<CustomHeroDefinition> {
public:
    /// Rarer kinds first, then by display order.
    static void Sort(std::vector<const CustomHeroDefinition*>& definitions);
    static const CustomHeroDefinition* GetByName(std::string_view name);
    static const CustomHeroDefinition* GetDefault();
    static const CustomHeroDefinition* GetHeroByConversionItem(std::string_view itemUid);

    /// What unlocking it takes.
    CountMap rss_cost() const { return counts("rss_cost"_k); }
    CountMap item_cost() const { return counts("item_cost"_k); }
    CountMap requirements() const { return counts("requirements"_k); }
    std::string hero_name() const { return text("hero_name"_k); }
    std::string custom_xp_uid() const { return text("custom_xp_uid"_k); }
    std::string custom_assets_uid() const { return text("custom_assets_uid"_k); }
    std::string portrait_uid() const { return text("portrait_uid"_k); }
    std::string gender() const { return text("gender"_k); }
    std::string skill_page_uid() const { return text("skill_page_uid"_k); }
    /// Its look in the alliance cave: the uid of an `AlliancePrizeCaveModelDef`.
    std::string alliance_prize_cave_model_def() const { return text("alliance_prize_cave_model_def"_k); }
    /// Page uid to the type id of its auxiliary skills.
    CountMap aux_skill_page_uids() const { return counts("aux_skill_page_uids"_k); }
    std::vector<std::string> category_uids() const { return texts("category_uids"_k); }
    double creature_raw_damage() const { return number("creature_raw_damage"_k); }

    std::string getName() const override { return hero_name(); }
    std::string getImage() const override;
};

/// How rare a kind is; a larger order shows first.
class HeroRarity final : public StaticRecord<HeroRarity> {};

/// The models of a kind outside its own pages.
class CustomHeroAssets final : public StaticRecord<CustomHeroAssets> {
public:
    static const CustomHeroAssets* GetByHero(const Hero& hero);
    static const CustomHeroAssets* GetById(int heroId);

    /// The model of the hero on a marching army.
    std::optional<std::string> world_map_prefab() const { return nonEmptyText("world_map_prefab"_k); }
};

/// A kind shown in a store banner.
class CustomHeroShowcaseData final : public StaticRecord<CustomHeroShowcaseData> {
public:
    static const CustomHeroShowcaseData* GetByHeroUid(std::string_view definitionUid);
    /// The benefits of the kind's last level.
    static CountMap GetMaxLevelBenefitsByHeroUid(std::string_view definitionUid, std::string_view customXpUid);

    std::string custom_hero_hid() const { return text("custom_hero_hid"_k); }
    /// The model shown in the banner.
    std::optional<std::string> hero_prefab() const { return nonEmptyText("hero_prefab"_k); }
};

/// A hero's art at a level, named by the level row's `hero_asset_ref_uid`.
class HeroAssetData final : public StaticRecord<HeroAssetData> {
public:
    std::optional<std::string> profile_image() const { return nonEmptyText("profile_image"_k); }
    std::optional<std::string> slanted_profile_image() const { return nonEmptyText("slanted_profile_image"_k); }
    std::optional<std::string> unlock_hero_image() const { return nonEmptyText("unlock_hero_image"_k); }
    /// In the city and in showcases.
    std::optional<std::string> city_asset() const { return nonEmptyText("city_asset"_k); }
    /// On the world map tile of a city.
    std::optional<std::string> world_asset() const { return nonEmptyText("world_asset"_k); }
    /// On the march, with its walk and attack animations.
    std::optional<std::string> march_asset() const { return nonEmptyText("march_asset"_k); }
    std::optional<std::string> walk_anim() const { return nonEmptyText("walk_anim"_k); }
    std::optional<std::string> attack_anim() const { return nonEmptyText("attack_anim"_k); }
};

/// The kinds of element; a hero level names one for its unit attack.
class ElementType final : public StaticRecord<ElementType> {};

/// A named set of hero kinds.
class HeroSpecifier final : public StaticRecord<HeroSpecifier> {};

/// So many heroes of the level that its uid's parameter `level` names.
class HeroesLevelRequirement final : public StaticRecord<HeroesLevelRequirement> {
public:
    static constexpr std::string_view UID = "req_heroes_level";
};

/// This deployment's hero settings.
namespace HeroVariant {
inline constexpr bool EXTRA_LEVEL_UP_STATS = false;
inline constexpr bool SPECIALIZATION_PANEL = false;
inline constexpr bool USE_HERO_ROSTER = false;
/// The banner skill menu (`hero_banner_skill_list`'s `banner_skill_tree_menu`), by which a kind shows only the trees
/// it lists; unset here.
inline constexpr bool BANNER_SKILL_TREE_MENU = false;
/// Opens "hero_levelup_popup.rml" for a level-up of the hero, with what it gained.
void LoadLevelPopup(const Ref<Hero>& hero, const Value& diff);
inline void InitHeroBadgeUpdate(const Value& /*document*/) {}
inline void ShowHeroRoster(const Value& /*params*/) {}
} // namespace HeroVariant

} // namespace veldrane
