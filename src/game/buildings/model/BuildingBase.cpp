/*
 * Reads a building kind's art, costs, times and requirements from its level data by field name,
 * with fallbacks for fields that a level leaves out. The static functions take any definition or
 * look a kind up by uid, while the members work on the kind itself. Some answers also depend on
 * the current city, on requirement checks or on switchable features, so they can change while the
 * definition stays the same. Build times after bonuses come from the derived classes.
 */
#include "game/buildings/model/BuildingBase.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/render/prefabs/PrefabConst.h"
#include "game/buildings/model/BuildingVariant.h"
#include "game/city/City.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

namespace {

// A level that should show prestige art but has none falls back to the plain field.
std::string artOf(const BuildingLevel& level, bool prestige, Key prestigeField, Key plainField) {
    if (prestige && level.nonEmptyText(prestigeField))
        return level.text(prestigeField);
    return level.text(plainField);
}

bool isVisible(const Fields& level) {
    const CountMap requirements = level.counts("visible_requirements"_k);
    return requirements.empty() || Requirements::checkRequirements(requirements).passed();
}

} // namespace

Value BuildingBase::GetLevelProperty(int level, Key name, Value defaultValue, const StaticData& definition) {
    const Value property = definition.levelData(level).field(name);
    return property ? property : defaultValue;
}

// The walk starts at the current level and stops at the first hidden one, so a visible level
// behind a hidden one is not reached. With 5 levels, current level 3 and level 5 hidden, the
// result is 4. If level 3 itself is hidden, the result is still 3.
int BuildingBase::GetMaxVisibleLevel(const StaticData& definition, int current_level) {
    int highest = std::max(current_level, 1);
    for (int level = highest; level <= definition.levelCount() && isVisible(definition.levelData(level)); ++level)
        highest = level;
    return highest;
}

double BuildingBase::GetRealBuildTime(const SourceContext& source, std::string_view uid, int level) {
    const BuildingBase* kind = FetchKind(uid);
    return kind ? kind->getReducedBuildTime(source, level) : 0;
}

const BuildingBase* BuildingBase::FetchKind(std::string_view uid) {
    const StaticData* definition = FetchByUID(uid);
    return definition ? definition->as<BuildingBase>() : nullptr;
}

std::string BuildingBase::localizedName() const {
    return localize(getName());
}

std::string BuildingBase::getAsset(int level) const {
    const BuildingLevel entry = getLevel(level);
    return artOf(entry, BuildingVariant::showPrestigeAsset(entry), "second_city_asset"_k, "city_asset"_k);
}

std::string BuildingBase::getImage(int level) const {
    const BuildingLevel entry = getLevel(level);
    return artOf(entry, BuildingVariant::showPrestigeImage(entry), "second_city_image"_k, "first_city_image"_k);
}

// The ending of the asset name decides, so a missing level, whose asset is empty, gives nothing.
// The idle mesh is read from the level whether its plain or its prestige art was chosen.
std::optional<BuildingBase::MeshInfo> BuildingBase::getMeshInfo(int level) const {
    const std::string asset = getAsset(level);
    if (!asset.ends_with("qdpf") && !asset.ends_with("qddm") && !asset.ends_with("qdsm"))
        return std::nullopt;
    const PrefabConst::MeshInfo info = PrefabConst::GetMeshInfo(asset);
    return MeshInfo{info.mesh, info.camera_distance, levelData(level).text("mesh_idle"_k)};
}

Value BuildingBase::getLevelProperty(int level, Key name, Value defaultValue) const {
    return GetLevelProperty(level, name, std::move(defaultValue), *this);
}

bool BuildingBase::shouldHideBenefit(int next_level) const {
    const std::optional<std::string> feature = getHideBenefit(next_level);
    return feature && GameFeatureProvince::isActive(*feature);
}

std::optional<std::string> BuildingBase::getHideBenefitText(int next_level) const {
    const BuildingLevel entry = getLevel(next_level);
    if (!entry)
        return std::nullopt;
    // An existing level gives a value even when it has no such text, so a result does not prove
    // that there is something to show.
    return localize(entry.text("hide_benefit_text"_k));
}

// A stored row can stand for a run of levels and carries the last level of that run. With rows at
// levels 1 and 5, the second covers 2 to 5, so a bonus found there gives level 2. A row without a
// level reads as 0 and counts as a run of one.
BuildingLevel BuildingBase::GetLowestBuildingReq(std::string_view bonus) const {
    int firstOfRun = getFirstLevel();
    for (const Fields& stored : LD_RawIPairs()) {
        const BuildingLevel run(stored);
        if (run.grants(bonus))
            return getLevel(firstOfRun);
        firstOfRun = std::max(run.level(), firstOfRun) + 1;
    }
    return {};
}

bool BuildingBase::canBuildFirstLevel() const {
    return Requirements::checkRequirements(getRequirements(getFirstLevel())).passed();
}

RequirementAnswer BuildingBase::meetsRequirement(double requirement) const {
    const Ref<City> city = City::current();
    // Without a city the level is 0, so a positive requirement is not met.
    const double level = city ? city->highestLevelForBuilding(uid()) : 0;
    return {.met = level >= requirement, .value = level, .requirement = requirement};
}

BuildingCosts BuildingBase::getCosts(int level) const {
    return {.item = levelCounts(level, "item_cost"_k), .resource = getOriginalResourceCosts(level)};
}

double BuildingBase::getDestructTime(const SourceContext& source, int level) const {
    return getReducedBuildTime(source, level) / 2;
}

std::vector<std::string> BuildingBase::speedupTiers(int level) const {
    std::vector<std::string> uids;
    if (!GameFeatureProvince::isActive("AdvancedSpeedupFeature"))
        return uids;
    const Value tiers = getLevelProperty(level, "speedup_tiers"_k);
    for (const Field& tier : tiers.fields())
        uids.push_back(tier.key);
    return uids;
}

// The first tier listed counts as the highest; the keys are not compared, so their order in the
// data matters.
std::optional<std::string> BuildingBase::getMaxSpeedupTier(int level) const {
    const std::vector<std::string> tiers = speedupTiers(level);
    return tiers.empty() ? std::nullopt : std::optional(tiers.front());
}

} // namespace veldrane
