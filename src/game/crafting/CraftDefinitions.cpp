/*
 * Derives costs, times, names, images and stats of craftable items from their static records and
 * the hero's bonuses. Recipes register themselves by their materials when they update, while the
 * indexes of pieces, hidden recipes and materials are filled when first asked for; all of them sit
 * in one shared set of maps that point at the records. The hidden recipes of cores build on the
 * piece index. Cost methods pass through one shared reduction step, and times take a flat cut
 * before the speed bonus.
 */
#include "game/crafting/CraftDefinitions.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/buildings/special/CityBanner.h"
#include "game/city/City.h"
#include "game/crafting/CraftImprovable.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftUtils.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/calculator/BonusCalculator.h"

#include <algorithm>
#include <cctype>

namespace veldrane {

namespace {

/// The class-level maps of the definitions; each is built on first use.
struct DefinitionMaps {
    // Filled by `CraftRecipe::_update` as each recipe updates, so a lookup finds just the recipes
    // that have gone through it.
    std::map<std::string, const CraftRecipe*, std::less<>> recipesByMaterials;
    std::map<std::string, std::vector<const CraftPiece*>, std::less<>> piecesByType;
    // Tells an index that was built and came out empty from one not built yet.
    bool piecesBuilt = false;
    CraftCoreHiddenRecipe::CoreMaps hiddenCores;
    bool hiddenBuilt = false;
    std::map<std::string, std::vector<const CraftResource*>, std::less<>> materialsByType;
    // Kept so that the reload listener is added only once.
    Connection materialReload;
};

DefinitionMaps& maps() {
    return Runtime::get<DefinitionMaps>();
}

// Crafting times read their bonuses here, through the current city; costs read theirs through
// `heroBonus`. Without a city the bonus is 0.
double cityHeroBonus(std::string_view uid) {
    const Ref<City> city = City::current();
    return city ? city->getHeroBonus(uid) : 0;
}

double heroBonus(std::string_view uid) {
    const Ref<Hero> hero = Hero::current();
    return hero ? hero->getBonus(uid) : 0;
}

/// Each amount times the factor of an additive and a multiplicative reduction, rounded up.
CountMap reducedCosts(const CountMap& base, std::string_view additive, std::string_view multiplicative) {
    // The factor is worked out once and applied to each amount, and each is rounded by itself: at
    // a factor of 0.9, 101 becomes 90.9 and then 91.
    const double factor = BonusModel::CombineAdditiveMultiplicative(heroBonus(additive), heroBonus(multiplicative),
                                                                    CraftUtils::kAdditiveBonusCap);
    CountMap costs;
    for (const auto& [uid, amount] : base)
        costs[uid] = BonusCalculator::RoundUp(amount * factor);
    return costs;
}

std::string qualityKey(int quality) {
    return std::to_string(quality);
}

} // namespace

// Combinable

std::string Combinable::getQualityUid(int quality) const {
    // With the stem "gem_", quality 5 gives "gem_5". A uid without a stem gives an empty text,
    // which `getQuality` turns into null without a lookup.
    const std::string_view stem = CraftUtils::uidStem(uid());
    if (stem.empty())
        return {};
    return std::string(stem) + std::to_string(quality);
}

const StaticData* Combinable::getQuality(int quality) const {
    const std::string variant = getQualityUid(quality);
    return variant.empty() ? nullptr : staticClass().GetByUID(variant);
}

std::string Combinable::getName() const {
    // A name that is not text becomes empty, but the level is still filled in.
    const Value name = field("name"_k);
    return localize("item_name_level", {{"item_name", name.isText() ? localize(name) : ""}, {"level", quality()}});
}

// CraftRecipe

std::string CraftRecipe::GetMaterialRecipeKey(const CountMap& materials) {
    // A CountMap is ordered by byte, which is the order of the key.
    std::string key;
    // The count is part of the key, so "a:1;" and "a:2;" are different recipes. Both the index and
    // the lookup must build their keys here, or they would not match.
    for (const auto& [type, count] : materials)
        key += type + ":" + numberToText(count) + ";";
    return key;
}

const CraftRecipe* CraftRecipe::GetByMaterialHash(const CountMap& materials) {
    const auto& table = maps().recipesByMaterials;
    const auto found = table.find(GetMaterialRecipeKey(materials));
    return found == table.end() ? nullptr : found->second;
}

void CraftRecipe::_update() {
    const CountMap materials = requirements();
    // A recipe without materials gets an empty hash and stays out of the index, so looking up an
    // empty set of materials gives null. When two recipes need the same materials, the one updated
    // last is found.
    _materialHash = materials.empty() ? std::string() : GetMaterialRecipeKey(materials);
    if (!_materialHash.empty())
        maps().recipesByMaterials[_materialHash] = this;
}

double CraftRecipe::applyHeroBonuses(double craftTime, bool isRelic) {
    const double speed =
        cityHeroBonus("crafting_speed") + cityHeroBonus(isRelic ? "relic_crafting_speed" : "equipment_crafting_speed");
    const double flat =
        cityHeroBonus(isRelic ? "flat_time_reduction_crafting_relic" : "flat_time_reduction_crafting_normal");
    // The flat cut comes off first and stops at 0, then the summed speeds divide the rest. A time
    // of 3600 with a flat cut of 600 and speeds of 0.2 and 0.3 gives 3000 / 1.5 = 2000.
    return std::max(0.0, craftTime - flat) / (1 + speed);
}

bool CraftRecipe::isRecipeRelic(const CraftRecipe* recipe) {
    return recipe && !recipe->durations().empty();
}

bool CraftRecipe::isRecipeUnique(const CraftRecipe* recipe) {
    // The table has to be present and empty; a recipe that has no such table is not unique.
    return recipe && recipe->hasRequirements() && recipe->requirements().empty();
}

Value CraftRecipe::byQuality(Key name, int quality) const {
    // The maps are keyed by the quality as text, so quality 3 reads the entry "3". A field that is
    // not a table gives an empty value.
    const Value map = field(name);
    return map.isTable() ? map[Key(qualityKey(quality))] : Value();
}

int CraftRecipe::getMaxLevel() const {
    const Value benefits = field("benefits"_k);
    // Counts the entries and does not read their keys, so the result equals the highest quality
    // only when the keys run from 1 without gaps.
    return benefits.isTable() ? static_cast<int>(Counts::fromValue(benefits).size()) : 0;
}

CountMap CraftRecipe::getBenefits(int level) const {
    return Counts::fromValue(byQuality("benefits"_k, level));
}

std::string CraftRecipe::getBackgroundImage(int quality) const {
    // The image for this quality wins, then the recipe's general one, then that of the quality
    // itself. An empty text counts as no image, so the search goes on.
    if (const Value image = byQuality("bg_images"_k, quality); image.isText() && !image.view().empty())
        return image.text();
    if (std::optional<std::string> image = nonEmptyText("bg_image"_k))
        return *image;
    const CraftItemQuality* definition = CraftItemQuality::Get(quality);
    return definition ? definition->background() : std::string();
}

const CraftImprovableQuality* CraftRecipe::getCraftImprovableQuality(int quality) const {
    const Value uid = byQuality("improvable_quality_uids"_k, quality);
    return uid.isText() ? CraftImprovableQuality::GetByUID(uid.view()) : nullptr;
}

const CraftImprovableStar* CraftRecipe::getCraftImprovableStar(int quality) const {
    const Value uid = byQuality("improvable_star_uids"_k, quality);
    return uid.isText() ? CraftImprovableStar::GetByUID(uid.view()) : nullptr;
}

CountMap CraftRecipe::getImprovementBenefits(int quality, int starLevel) const {
    const CraftImprovableStar* stars = getCraftImprovableStar(quality);
    return stars ? stars->benefitsAt(starLevel) : CountMap();
}

// The relic test picks which pair of hero bonuses applies; it looks at the life times, not at
// `item_class`.
CountMap CraftRecipe::getTotalCost(int highestMaterialQuality) const {
    const bool relic = isRecipeRelic(this);
    CountMap base = counts("rss_costs"_k);
    if (GameFeatureProvince::isActive("DynamicSilverCost") && field("rss_costs_all"_k).isTable()) {
        // The clamp makes a quality of 0 read the entry for 1, and anything above legendary read
        // the legendary one. An entry that is found replaces the plain costs as a whole; the two
        // are not merged.
        const int quality = std::clamp(highestMaterialQuality, 1, CraftUtils::kLegendaryQualityId);
        // A quality that the map leaves out keeps the plain costs.
        if (const Value byQuality = this->byQuality("rss_costs_all"_k, quality); byQuality.isTable())
            base = Counts::fromValue(byQuality);
    }
    return relic ? reducedCosts(base, "relic_crafting_cost", "relic_crafting_cost_multiplicative")
                 : reducedCosts(base, "equipment_crafting_cost", "equipment_crafting_cost_multiplicative");
}

std::string_view CraftRecipe::getAdditionalSpeedUpType() const {
    // Goes by `item_class`, unlike `isRecipeRelic`, which goes by the life times.
    return item_class() == kRelicGear ? FavorItemConstants::kTypeEmpireCraftCoreSpeedup
                                      : FavorItemConstants::kTypeEmpireCraftNormalSpeedup;
}

// CraftCore

CountMap CraftCore::getTotalCost(const CountMap& costs) {
    return reducedCosts(costs, "relic_crafting_cost", "relic_crafting_cost_multiplicative");
}

double CraftCore::applyHeroBonuses(double craftTime) {
    // The same formula as for a relic recipe: the flat cut first, not below 0, then division by 1
    // plus both speeds.
    return std::max(0.0, craftTime - cityHeroBonus("flat_time_reduction_crafting_relic")) /
           (1 + cityHeroBonus("crafting_speed") + cityHeroBonus("relic_crafting_speed"));
}

std::optional<std::string> CraftCore::getBackgroundImage(std::optional<int> quality) const {
    const int wanted = quality.value_or(this->quality());
    // Another quality is a record of its own and may not exist; the background of the quality
    // definition is then still tried.
    const StaticData* consulted = wanted == this->quality() ? this : getQuality(wanted);
    if (consulted) {
        if (std::optional<std::string> image = consulted->nonEmptyText("bg_image"_k))
            return image;
    }
    const CraftItemQuality* definition = CraftItemQuality::Get(wanted);
    if (definition && !definition->core_background().empty())
        return definition->core_background();
    return std::nullopt;
}

const CraftImprovableQuality* CraftCore::getCraftImprovableQuality(int quality) const {
    // The uid is a field of this one record and holds for its own quality only. For another
    // quality, fetch that variant with `getQuality` first and ask it.
    if (quality != this->quality()) {
        log::warning("Can't access improvable quality info for quality %s because core is quality %s", quality,
                     this->quality());
        return nullptr;
    }
    const std::optional<std::string> uid = optionalText("improvable_quality_uid"_k);
    return uid ? CraftImprovableQuality::GetByUID(*uid) : nullptr;
}

const CraftImprovableStar* CraftCore::getCraftImprovableStar(int quality) const {
    if (quality != this->quality()) {
        log::warning("Can't access improvable star info for quality %s because core is quality %s", quality,
                     this->quality());
        return nullptr;
    }
    const std::optional<std::string> uid = optionalText("improvable_star_uid"_k);
    return uid ? CraftImprovableStar::GetByUID(*uid) : nullptr;
}

CountMap CraftCore::getImprovementBenefits(int quality, int starLevel) const {
    // Switches to the variant first, so that the quality check in `getCraftImprovableStar` passes.
    // The cast holds because `getQuality` looks in the class of this record. A missing variant
    // gives no benefits.
    const CraftCore* variant = quality == this->quality() ? this : static_cast<const CraftCore*>(getQuality(quality));
    const CraftImprovableStar* stars = variant ? variant->getCraftImprovableStar(quality) : nullptr;
    return stars ? stars->benefitsAt(starLevel) : CountMap();
}

double CraftCore::getResolvedDuration() const {
    // A boost of 0.1 turns 1000 into 1100; the result is not rounded.
    return number("output_duration"_k) * (1 + CraftUtils::getRelicDurationBoost());
}

// CraftPiece

const std::map<std::string, std::vector<const CraftPiece*>, std::less<>>& CraftPiece::getPieceTypeMap() {
    DefinitionMaps& all = maps();
    if (!all.piecesBuilt) {
        all.piecesBuilt = true;
        for (const CraftPiece* piece : GetAll())
            all.piecesByType[piece->type()].push_back(piece);
    }
    return all.piecesByType;
}

// CraftCoreHiddenRecipe

std::vector<std::string> CraftCoreHiddenRecipe::pieceTypes() const {
    std::vector<std::string> types;
    // Only the keys of the table matter; a type counts whatever value stands beside it.
    for (const auto& [type, unused] : field("piece_types"_k).fields())
        types.push_back(type);
    return types;
}

const CraftCoreHiddenRecipe::CoreMaps& CraftCoreHiddenRecipe::getHiddenCoreMap() {
    DefinitionMaps& all = maps();
    if (all.hiddenBuilt)
        return all.hiddenCores;
    all.hiddenBuilt = true;
    const auto& pieces = CraftPiece::getPieceTypeMap();
    for (const CraftCoreHiddenRecipe* recipe : GetAll()) {
        // Creates the entry even if no piece type matches, so such a core has an empty list.
        // Several recipes of one core add to the same list, and a type they share puts its pieces
        // in more than once.
        std::vector<const CraftPiece*>& hidden = all.hiddenCores.hidden[recipe->core_uid()];
        // Null for a recipe that is not a default, so a core without a default recipe gets no
        // entry in `defaults`. The pointer stays valid while the map grows, because a std::map
        // does not move its elements.
        std::vector<const CraftPiece*>* defaults =
            recipe->vip_crafting_default() ? &all.hiddenCores.defaults[recipe->core_uid()] : nullptr;
        for (const std::string& type : recipe->pieceTypes()) {
            const auto found = pieces.find(type);
            if (found == pieces.end())
                continue;
            for (const CraftPiece* piece : found->second) {
                hidden.push_back(piece);
                if (defaults)
                    defaults->push_back(piece);
            }
        }
    }
    return all.hiddenCores;
}

// Adds up the raw costs and times of the recipe and of every legendary piece of its types, and
// applies the bonuses afterwards.
CraftCoreHiddenRecipe::RequiredInfo CraftCoreHiddenRecipe::getRequiredInfo() const {
    CountMap costs = counts("crafting_rss_costs"_k);
    double time = number("crafting_time"_k);
    const auto& pieces = CraftPiece::getPieceTypeMap();
    for (const std::string& type : pieceTypes()) {
        const auto found = pieces.find(type);
        if (found == pieces.end())
            continue;
        for (const CraftPiece* piece : found->second) {
            if (piece->quality() != CraftUtils::kLegendaryQualityId)
                continue;
            Counts::accumulate(costs, piece->counts("crafting_rss_costs"_k));
            time += piece->number("crafting_time"_k);
        }
    }
    // Reducing the sum rounds once: at a factor of 0.9, two costs of 5 make 10 and then 9, while
    // 4.5 rounded up twice would make 10. The flat time cut likewise comes off once, not once per
    // piece. The premium price needs both reduced values, so it comes last.
    costs = CraftCore::getTotalCost(costs);
    time = CraftCore::applyHeroBonuses(time);
    return {.costs = costs, .premium = CraftUtils::getFavorCosts(time, costs)};
}

// CraftGem

std::map<std::string, std::map<int, const CraftGem*>> CraftGem::GetTypeMap() {
    std::map<std::string, std::map<int, const CraftGem*>> byType;
    for (const CraftGem* gem : GetAll()) {
        if (gem->gem_type() == GEMTYPE_AUGMENT)
            continue;
        auto& qualities = byType[gem->type()];
        // Checked before the assignment, since indexing would create the entry. A duplicate is
        // logged, and the later gem replaces the earlier one.
        if (qualities.contains(gem->quality()))
            log::error("Duplicate gem (%s) types: %s", gem->uid(), gem->type());
        qualities[gem->quality()] = gem;
    }
    return byType;
}

bool CraftGem::isFourthGemSlotActive() {
    // Any one of the three features opens the slot, which also raises `GetMaxSlotNum` from 3 to 4.
    return GameFeatureProvince::isActive("CraftingResearchCategory") ||
           GameFeatureProvince::isActive("FourthGemSlotFeature") ||
           GameFeatureProvince::isActive("GearSlotUnlockBonus");
}

bool CraftGem::isResearchSocketCompatible() const {
    const Value socket = field("research_socket_value"_k);
    // An empty table counts as no socket value, and an augment is refused even if it has one.
    return socket.isTable() && !socket.empty() && (gem_type() == GEMTYPE_NORMAL || gem_type() == GEMTYPE_SPECIAL);
}

// CraftResource

std::string CraftResource::materialType() const {
    return strings::lower(text("type"_k));
}

void CraftResource::ReloadMaterialTypeMap() {
    DefinitionMaps& all = maps();
    // Cleared first, or each reload would add to the old lists and leave pointers to earlier
    // records in them. This also ends the life of any list handed out by `getMaterialsByType`, so
    // callers should not keep that pointer across a load.
    all.materialsByType.clear();
    for (const CraftResource* material : GetAll())
        all.materialsByType[material->materialType()].push_back(material);
}

const std::vector<const CraftResource*>* CraftResource::getMaterialsByType(std::string_view materialType) {
    DefinitionMaps& all = maps();
    // Emptiness stands for "not built", so while no materials are loaded each call tries again;
    // the check on the connection keeps those calls from adding more listeners.
    if (all.materialsByType.empty()) {
        ReloadMaterialTypeMap();
        // From now on the map follows every new load of the materials.
        if (!all.materialReload)
            all.materialReload = AddActivateListener(&CraftResource::ReloadMaterialTypeMap);
    }
    // The keys are in lower case and the argument is not converted, so a type in mixed case finds
    // nothing.
    const auto found = all.materialsByType.find(materialType);
    return found == all.materialsByType.end() ? nullptr : &found->second;
}

std::optional<std::string> CraftResource::GetMaterialSortName(std::string_view uid) {
    return CraftUtils::GetIngredientSortName("crafting_resource", uid);
}

bool CraftResource::isCollectible(const CraftResource* item) {
    // The case of the category is ignored. Null is not collectible, which makes `isNormal` true
    // for null.
    return item && strings::lower(item->text("category"_k)) == "collectible";
}

// CraftBanner

std::vector<const CraftBanner*> CraftBanner::GetAllBannersBySlot(std::optional<int> slotId) {
    std::vector<const CraftBanner*> banners = GetAll();
    if (!slotId)
        return banners;
    const bool special = *slotId == CityBanner::SPECIAL_SLOT_ID;
    std::erase_if(banners, [special](const CraftBanner* each) { return each->isSpecial() != special; });
    return banners;
}

std::string CraftBanner::getName() const {
    // Decided at compile time. With the constant false, the name is the plain field, neither
    // localised nor joined with the quality.
    if constexpr (CraftBannerVariant::SHOULD_USE_PARENT)
        return Combinable::getName();
    return text("name"_k);
}

// CraftBannerPowerup

std::vector<const CraftBannerPowerup*> CraftBannerPowerup::GetByTypeAndQuality(std::string_view type, int quality) {
    std::vector<const CraftBannerPowerup*> found;
    for (const CraftBannerPowerup* powerup : GetAll()) {
        if (powerup->text("type"_k) == type && powerup->integer("quality"_k) == quality)
            found.push_back(powerup);
    }
    return found;
}

std::vector<std::string> CraftBannerPowerup::getBonuses() const {
    return strings::split(text("bonuses"_k), ",");
}

CraftBannerPowerup::LevelValues CraftBannerPowerup::getLevelValues() const {
    LevelValues result{.max_level = integer("max_level"_k)};
    const double multiplier = number("multiplier"_k);
    // Each level grows from the one before, and the last step uses its own multiplier. A base of
    // 10, a multiplier of 0.1, a max multiplier of 0.5 and 4 levels give 10, 11, 12.1 and 18.15.
    // Level 1 is tested first, so with a single level the result is just the base value; with a
    // max level of 0 the list is empty.
    for (int level = 1; level <= result.max_level; ++level) {
        if (level == 1)
            result.values.push_back(number("base_value"_k));
        else if (level < result.max_level)
            result.values.push_back(result.values.back() * (1 + multiplier));
        else
            result.values.push_back(result.values.back() * (1 + number("max_multiplier"_k)));
    }
    return result;
}

} // namespace veldrane
