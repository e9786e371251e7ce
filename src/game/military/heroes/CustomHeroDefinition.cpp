/*
 * Finds hero kinds, their store data and their art in the static tables. An art request goes from
 * a kind's id or uid to its definition, from there to the level row, and by that row's
 * `hero_asset_ref_uid` to the art record, out of which one field is read. A step that finds
 * nothing ends in empty fields or no value, so the image getters need no checks of their own.
 * Requests that start from a portrait id first pass through a lookup kept in Runtime, which is
 * filled on first use.
 */
#include "game/military/heroes/CustomHeroDefinition.h"

#include "base/Sort.h"
#include "framework/ui/widgets/Popup.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroDisplayUtil.h"
#include "game/military/heroes/HeroLevel.h"

#include <map>

namespace veldrane {

namespace {

// A kind whose rarity is not in the table counts as order 0 and so sorts after the kinds with a
// positive order.
double rarityOrder(const CustomHeroDefinition* definition) {
    const HeroRarity* rarity = HeroRarity::GetByUID(definition->text("rarity"_k));
    return rarity ? rarity->number("order"_k) : 0;
}

/// Portrait uid to definition id, filled once from the definitions.
struct PortraitLookup {
    // Kept apart from `ids`, so that a map that stayed empty is not filled again on each call.
    bool filled = false;
    std::map<std::string, int, std::less<>> ids;
};

} // namespace

void CustomHeroDefinition::Sort(std::vector<const CustomHeroDefinition*>& definitions) {
    stableSort(definitions, [](const CustomHeroDefinition* a, const CustomHeroDefinition* b) {
        const double orderA = rarityOrder(a);
        const double orderB = rarityOrder(b);
        // Rarity runs downwards and display order upwards. Kinds with (rarity, display) of (3, 5),
        // (1, 1) and (3, 2) come out as (3, 2), (3, 5), (1, 1).
        if (orderA != orderB)
            return orderA > orderB;
        return a->number("display_order"_k) < b->number("display_order"_k);
    });
}

const CustomHeroDefinition* CustomHeroDefinition::GetByName(std::string_view name) {
    for (const CustomHeroDefinition* definition : GetAll()) {
        if (definition->hero_name() == name)
            return definition;
    }
    return nullptr;
}

const CustomHeroDefinition* CustomHeroDefinition::GetDefault() {
    for (const CustomHeroDefinition* definition : GetAll()) {
        const Value flag = definition->field("default"_k);
        // A numeric 0 is ruled out explicitly, so a row may carry the field as 0 without being the
        // default. The first row that passes wins.
        if (flag.truthy() && !(flag.isNumber() && flag.number() == 0))
            return definition;
    }
    return nullptr;
}

const CustomHeroDefinition* CustomHeroDefinition::GetHeroByConversionItem(std::string_view itemUid) {
    for (const CustomHeroDefinition* definition : GetAll()) {
        // Only the presence of the item as a key counts; the value stored under it is not read.
        if (definition->row("conversion_items"_k).has(Key(itemUid)))
            return definition;
    }
    return nullptr;
}

std::string CustomHeroDefinition::getImage() const {
    // There are no real-time combat heroes here, so the portrait's avatar is the image.
    const HeroPortrait* portrait = HeroPortrait::GetByUID(portrait_uid());
    return Hero::GetHeroAvatar(portrait, gender()).value_or("");
}

const CustomHeroAssets* CustomHeroAssets::GetByHero(const Hero& hero) {
    return GetById(hero.id());
}

const CustomHeroAssets* CustomHeroAssets::GetById(int heroId) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(heroId);
    // An empty assets uid means that the kind has no assets, and it is never looked up.
    return definition && !definition->custom_assets_uid().empty() ? GetByUID(definition->custom_assets_uid()) : nullptr;
}

const CustomHeroShowcaseData* CustomHeroShowcaseData::GetByHeroUid(std::string_view definitionUid) {
    for (const CustomHeroShowcaseData* row : GetAll()) {
        if (row->text("custom_hero_hid"_k) == definitionUid)
            return row;
    }
    return nullptr;
}

// The xp table's uid alone decides the result; the definition uid is not read. With 10 attack in
// the shared row, and 5 attack and 3 defense in the kind's own bonuses, the result is 15 attack
// and 3 defense.
CountMap CustomHeroShowcaseData::GetMaxLevelBenefitsByHeroUid(std::string_view /*definitionUid*/,
                                                              std::string_view customXpUid) {
    const int last = Hero::GetMaxHeroLevelData(customXpUid);
    const HeroLevel* row = HeroLevel::Get(last);
    if (!row)
        return {};
    CountMap benefits = row->counts("benefit"_k);
    const CustomHeroXp* table = customXpUid.empty() ? nullptr : CustomHeroXp::GetByUID(customXpUid);
    // Without an own table, or without a row in it for that level, the shared benefits are
    // returned unchanged.
    if (const Fields own = table ? table->levelData(last) : Fields(); own.exists()) {
        for (const auto& [uid, value] : own.counts("hero_additive_bonus"_k))
            benefits[uid] += value;
    }
    return benefits;
}

void HeroVariant::LoadLevelPopup(const Ref<Hero>& hero, const Value& diff) {
    Popup::LoadModal("hero_levelup_popup.rml", {{"hero", hero}, {"diff", diff}});
}

namespace HeroDisplayUtil {

Fields GetHeroAssetDataByCustomDef(const CustomHeroDefinition* definition, int level) {
    if (!definition)
        return {};
    // GetHeroLevel() lowers a level past the kind's last to that last one, so too high a level
    // still finds art.
    const Fields row = GetHeroLevel(level, definition);
    if (!row.exists())
        return {};
    const HeroAssetData* assets = HeroAssetData::GetByUID(row.text("hero_asset_ref_uid"_k));
    return assets ? Fields(assets->values()) : Fields();
}

Fields GetHeroAssetDataByUID(std::string_view definitionUid, int level) {
    return GetHeroAssetDataByCustomDef(CustomHeroDefinition::GetByUID(definitionUid), level);
}

Fields GetHeroAssetData(int heroId, int level) {
    return GetHeroAssetDataByCustomDef(CustomHeroDefinition::Get(heroId), level);
}

// Nothing is returned in two cases: there is no such portrait, or the portrait belongs to no kind.
// A caller that must tell them apart passes `portraitExists`, which is false in the first case and
// true in the second.
std::optional<int> GetDefinitionIDFromImageIndex(int portraitId, bool* portraitExists) {
    PortraitLookup& lookup = Runtime::get<PortraitLookup>();
    if (!lookup.filled) {
        lookup.filled = true;
        // The definitions must be loaded before the first call, as they are read only then. When
        // two kinds share a portrait uid, emplace keeps the first one's id.
        for (const CustomHeroDefinition* definition : CustomHeroDefinition::GetAll())
            lookup.ids.emplace(definition->portrait_uid(), definition->id());
    }
    const HeroPortrait* portrait = HeroPortrait::Get(portraitId);
    if (portraitExists)
        *portraitExists = portrait != nullptr;
    if (!portrait)
        return std::nullopt;
    const auto found = lookup.ids.find(portrait->uid());
    return found == lookup.ids.end() ? std::nullopt : std::optional(found->second);
}

Fields GetHeroAssetDataFromImageIndex(int portraitId, int level) {
    const std::optional<int> id = GetDefinitionIDFromImageIndex(portraitId);
    return id ? GetHeroAssetData(*id, level) : Fields();
}

std::optional<std::string> GetWorldAsset(int heroId, int level) {
    return GetHeroAssetData(heroId, level).nonEmptyText("world_asset"_k);
}

std::optional<std::string> GetCityAsset(int heroId) {
    // The art follows the level of the player's own hero of this kind; a kind that the player does
    // not own is shown as at level 1.
    const Ref<Hero> hero = Hero::GetByCustomDefinitionId(heroId);
    return GetHeroAssetData(heroId, hero ? hero->level() : 1).nonEmptyText("city_asset"_k);
}

std::optional<std::string> GetProfileImage(int heroId, int level) {
    return GetHeroAssetData(heroId, level).nonEmptyText("profile_image"_k);
}

std::optional<std::string> GetProfileImageByUID(std::string_view definitionUid, int level) {
    return GetHeroAssetDataByUID(definitionUid, level).nonEmptyText("profile_image"_k);
}

} // namespace HeroDisplayUtil

} // namespace veldrane
