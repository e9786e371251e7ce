/*
 * Decides which research categories and groups the player may see and open, and sums up progress
 * in them. Sheet fields list a category's locations and a group's categories; feature switches,
 * reveal conditions and new-player gating then narrow those lists. IsValidCategory is the shared
 * test behind the group rows, and getValidCategories feeds the newest-category check, the default
 * choice and the sorted group list. A group remembers which researches belong to it after the
 * first request, while validity and player levels are read anew on each call. OpenCategory is the
 * way from a category uid to the research scene.
 */
#include "game/research/ResearchCategory.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/settings/DataCache.h"
#include "game/alliance/ResearchDatabase.h"
#include "game/app/Globals.h"
#include "game/city/Empire.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchUnlockManager.h"
#include "game/research/scene/ResearchSceneController.h"
#include "game/rules/requirements/Requirements.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kTreasuryPeriod = "research_c_treasury_period";

// The row is a snapshot: validity is worked out when it is built and does not follow later changes
// of features or gating.
ResearchGroup::CategoryRow rowOf(const ResearchCategory& category) {
    return {.id = category.id(),
            .uid = category.uid(),
            .image = category.text("image"_k),
            .name = category.getName(),
            .priority = category.priority(),
            .valid = ResearchGroup::IsValidCategory(&category)};
}

int playerLevel(const Research& research) {
    return EmpireResearch::GetLevel(research.uid());
}

} // namespace

// ResearchCategory

std::vector<std::string> ResearchCategory::locations() const {
    std::vector<std::string> uids;
    for (const auto& [uid, listed] : field("locations"_k).fields()) {
        // A key whose value is false counts as not listed, so the sheet can switch a location off
        // without removing it.
        if (listed.truthy())
            uids.emplace_back(uid);
    }
    return uids;
}

bool ResearchCategory::isLocationSpecific(const ResearchCategory* category, std::string_view location) {
    if (!category || location.empty())
        return false;
    const std::vector<std::string> listed = category->locations();
    // The location must be the sole one. A category listed for both "empire" and "alliance" is
    // specific to neither.
    return listed.size() == 1 && listed.front() == location;
}

std::vector<const ResearchCategory*> ResearchCategory::GetByLocation(std::string_view location) {
    std::vector<const ResearchCategory*> found;
    if (location.empty())
        return found;
    for (const ResearchCategory* category : GetAll()) {
        const std::vector<std::string> listed = category->locations();
        if (std::ranges::find(listed, location) != listed.end())
            found.push_back(category);
    }
    return found;
}

std::map<std::string, const ResearchCategory*, std::less<>>
ResearchCategory::GetAvailableByLocation(std::string_view location) {
    std::map<std::string, const ResearchCategory*, std::less<>> available;
    for (const ResearchCategory* category : GetByLocation(location)) {
        // A category without reveal conditions or without a feature name skips that check; one
        // that names both has to pass both.
        const CountMap reveal = category->revealConditions();
        if (!reveal.empty() && !StaticData::RequireAll(reveal))
            continue;
        const std::string feature = category->text("reqFeature"_k);
        if (!feature.empty() && !GameFeatureCohort::isActive(Key(feature)))
            continue;
        available.emplace(category->uid(), category);
    }
    return available;
}

// Measures the player's levels against those the city reveals now, so the percentage can fall when
// a new building level reveals more. With 10 and 30 levels revealed and 5 and 10 reached, it is
// 100 * 15 / 40, cut to 37.
int ResearchCategory::GetEmpirePercentCategoryCompleted(const ResearchCategory& category, bool filterByVisibility) {
    const Ref<Empire> empire = Empire::current();
    const ResearchUnlockManager unlocks(empire ? empire->user_id() : 0, category.uid(),
                                        [](std::string_view uid) { return EmpireResearch::GetLevel(uid); });
    int most = 0;
    int reached = 0;
    for (const Research* research : Research::ResearchesForCategory(category.uid())) {
        // Hidden researches are left out of both sums; otherwise levels that the player cannot see
        // would hold the percentage down.
        if (filterByVisibility && (research->uid() == kTreasuryPeriod || !unlocks.isResearchVisible(research->uid())))
            continue;
        most += Research::MaxLevelForResearch(research->uid());
        reached += playerLevel(*research);
    }
    // Multiplying before the integer division matters, since 15 / 40 alone would be 0. The total
    // is 0 only if no research was counted, as each counted one adds at least 1.
    return most == 0 ? 0 : 100 * reached / most;
}

bool ResearchCategory::matchesName(std::string_view researchCategory) const {
    // The comparison uses the category's name, not its uid, and ignores case.
    return strings::lower(researchCategory) == strings::lower(name());
}

std::optional<RequirementResult> ResearchCategory::checkRequirements() const {
    for (const ResearchDatabase::Record& record : ResearchDatabase::GetAll()) {
        // A level already unlocked under this category's name settles the matter: no result is
        // returned, and isLocked reads that as open without looking at the requirements.
        if (matchesName(record.category) && record.max_unlocked_level > 0)
            return std::nullopt;
    }
    // Only a category that belongs to the alliance alone takes the alliance check; one shared with
    // another location goes through the common check.
    if (isLocationSpecific(this, Research::kScopeAlliance))
        return Requirements::_checkAllianceResearchRequirements({}, requirements(),
                                                                Requirements::CheckType::AllianceResearch, uid());
    return Requirements::_checkCommonRequirements({}, requirements());
}

bool ResearchCategory::isLocked() const {
    const std::optional<RequirementResult> result = checkRequirements();
    // Having no result counts as unlocked, so a lock needs a result that carries a failure.
    return result && result->failure;
}

std::optional<std::string> ResearchCategory::getGroupUid() const {
    // The first group that lists the category wins, should several list it.
    for (const ResearchGroup* group : ResearchGroup::GetAll()) {
        const std::vector<std::string> listed = group->categoryUids();
        if (std::ranges::find(listed, uid()) != listed.end())
            return group->uid();
    }
    return std::nullopt;
}

bool ResearchCategory::hasLayoutInfo() const {
    // Here an empty gate means no layout, unlike reqFeature, where an empty name means no
    // restriction. Beyond an active gate, one of the two layout fields is enough.
    const std::string gate = text("layout_enable"_k);
    return !gate.empty() && (nonEmptyText("scene_file"_k) || nonEmptyText("page_ref"_k)) &&
           GameFeatureProvince::isActive(Key(gate));
}

// ResearchGroup

std::vector<std::string> ResearchGroup::categoryUids() const {
    std::vector<std::string> uids;
    for (const auto& [uid, listed] : field("categories"_k).fields()) {
        if (listed.truthy())
            uids.emplace_back(uid);
    }
    return uids;
}

bool ResearchGroup::IsValidCategory(const ResearchCategory* category) {
    // Callers pass lookup results straight in, so a uid without a record arrives as null and
    // counts as invalid.
    if (!category)
        return false;
    const std::string feature = category->text("reqFeature"_k);
    if (!feature.empty() && !GameFeatureProvince::isActive(Key(feature)))
        return false;
    return NewPlayerGating::CheckRequirements(*category);
}

std::string ResearchGroup::GetGroupCacheKey(std::string_view groupUid) {
    const Ref<Empire> empire = Empire::current();
    // The user id keeps the marks of several accounts apart: user 42 and group "war" give
    // "42.rgp.war". Changing this format would make isNew miss the entries stored under the old
    // one.
    return std::to_string(empire ? empire->user_id() : 0) + ".rgp." + std::string(groupUid);
}

bool ResearchGroup::isNew(const Value& cache) const {
    // A caller that already holds the table can pass it in; anything else makes the method fetch
    // the stored one.
    const Value table = cache.isTable() ? cache : DataCache::GetInstance().get(LOCAL_DATA_NAME);
    const Value seen = table[Key(GetGroupCacheKey(uid()))];
    if (!table.isTable() || seen.isAbsent())
        return true;
    const std::optional<CategoryRow> latest = getLatestCategory();
    // The stored number is compared with category ids, so 12 seen against a latest valid id of 15
    // means new. A group with a stored number but no valid category is not new.
    return latest && seen.number() < latest->id;
}

bool ResearchGroup::isVisible() const {
    const CountMap conditions = counts("reveal_conditions"_k);
    return conditions.empty() || StaticData::RequireAll(conditions);
}

bool ResearchGroup::isUnlocked() const {
    const CountMap conditions = counts("unlock_conditions"_k);
    return conditions.empty() || StaticData::RequireAll(conditions);
}

std::optional<ResearchGroup::CategoryRow> ResearchGroup::getLatestCategory() const {
    std::optional<CategoryRow> latest;
    for (const CategoryRow& row : getValidCategories()) {
        // The highest id stands for the newest category, and ids of 0 or less are ignored.
        if (row.id > 0 && (!latest || row.id > latest->id))
            latest = row;
    }
    return latest;
}

std::vector<ResearchGroup::CategoryRow> ResearchGroup::getValidCategories(bool includeInvalid) const {
    std::vector<CategoryRow> rows;
    for (const std::string& uid : categoryUids()) {
        // Uids without a category record are dropped even when invalid ones are asked for;
        // includeInvalid only lets in known categories that fail the test.
        const ResearchCategory* category = ResearchCategory::GetByUID(uid);
        if (!category)
            continue;
        CategoryRow row = rowOf(*category);
        if (row.valid || includeInvalid)
            rows.push_back(std::move(row));
    }
    return rows;
}

const std::vector<const Research*>& ResearchGroup::allResearches() const {
    // Filled at the first call and then kept, even if the result is empty. It depends only on
    // sheet data; validity changes with the player and must stay out of it, which is why
    // getGroupResearches filters later.
    if (!_researches) {
        const std::vector<std::string> listed = categoryUids();
        std::vector<const Research*> found = Research::GetAll();
        std::erase_if(found, [&](const Research* research) {
            return std::ranges::find(listed, research->getResearchCategoryUID()) == listed.end();
        });
        _researches = std::move(found);
    }
    return *_researches;
}

std::vector<const Research*> ResearchGroup::getGroupResearches(bool excludeInvalid) const {
    // This copies the remembered list. Erasing through a reference would remove researches from
    // the group for all later calls.
    std::vector<const Research*> found = allResearches();
    if (excludeInvalid) {
        std::erase_if(found, [](const Research* research) {
            return !IsValidCategory(ResearchCategory::GetByUID(research->getResearchCategoryUID()));
        });
    }
    return found;
}

std::vector<const Research*> ResearchGroup::getGroupResearchesWithCategory(std::string_view categoryUid) const {
    const std::vector<std::string> listed = categoryUids();
    // A category outside the group gives an empty list even if researches exist for it. Validity
    // is not checked here.
    if (std::ranges::find(listed, categoryUid) == listed.end())
        return {};
    std::vector<const Research*> found = allResearches();
    std::erase_if(found, [&](const Research* research) { return research->getResearchCategoryUID() != categoryUid; });
    return found;
}

ResearchGroup::Info ResearchGroup::getGroupResearchesInfo(bool excludeInvalid) const {
    Info info;
    for (const Research* research : getGroupResearches(excludeInvalid)) {
        // The total takes every level in the sheet, revealed or not, unlike the category
        // percentage, which counts revealed levels only.
        info.totalLevel += research->getMaxLevel();
        info.completedLevel += playerLevel(*research);
        const Ref<EmpireResearch> record = EmpireResearch::Get(research->id());
        // Both times must be set for a research to count as running. The id and the time left are
        // pushed together, so the same index in both lists belongs to one research.
        if (record && record->starts() && record->ends()) {
            info.researchesInProgress.push_back(research->id());
            // An end at 1000 with the server at 940 gives 60. The value is not clamped, so it
            // turns negative once the end has passed.
            info.timeLeft.push_back(*record->ends() - serverTime());
        }
    }
    return info;
}

ResearchGroup::Progress ResearchGroup::getGroupCategoryProgress(std::string_view categoryUid) const {
    Progress progress;
    for (const Research* research : getGroupResearchesWithCategory(categoryUid)) {
        progress.totalLevel += research->getMaxLevel();
        progress.completedLevel += playerLevel(*research);
    }
    return progress;
}

// The choice goes by the smallest priority number, not by date or id; on a tie the category listed
// first wins.
std::optional<ResearchGroup::CategoryRow> ResearchGroup::getMostRecentValidCategoryData() const {
    std::vector<CategoryRow> valid = getValidCategories();
    stableSort(valid, [](const CategoryRow& a, const CategoryRow& b) { return a.priority < b.priority; });
    if (!valid.empty())
        return valid.front();
    std::optional<CategoryRow> lowest;
    // Reached only when no category is valid, so the best invalid one is offered. The result is
    // empty only if the group has no known category at all.
    for (const CategoryRow& row : getValidCategories(true)) {
        if (!lowest || row.priority < lowest->priority)
            lowest = row;
    }
    return lowest;
}

std::map<std::string, ResearchGroup::GroupRow, std::less<>> ResearchGroup::GetGroups(bool includeInvalid) {
    std::map<std::string, GroupRow, std::less<>> groups;
    for (const ResearchGroup* group : GetAll()) {
        std::vector<CategoryRow> categories = group->getValidCategories(includeInvalid);
        // A group with nothing to show is left out, so every row returned has at least one
        // category.
        if (categories.empty())
            continue;
        groups.emplace(group->uid(), GroupRow{.uid = group->uid(),
                                              .name = group->getName(),
                                              .image = group->text("image"_k),
                                              .categories = std::move(categories),
                                              .priority = group->priority(),
                                              .bg_image = group->text("bg_image"_k)});
    }
    return groups;
}

std::vector<ResearchGroup::GroupRow> ResearchGroup::GetSortedGroups(bool includeInvalid) {
    std::vector<GroupRow> sorted;
    for (auto& [uid, row] : GetGroups(includeInvalid))
        sorted.push_back(std::move(row));
    stableSort(sorted, [](const GroupRow& a, const GroupRow& b) {
        // The uid breaks ties, which keeps the order of groups with equal priority fixed.
        return a.priority != b.priority ? a.priority < b.priority : a.uid < b.uid;
    });
    return sorted;
}

// NewPlayerGating

bool NewPlayerGating::CheckRequirements(const ResearchCategory& category) {
    const Ref<Empire> empire = Empire::current();
    const CountMap conditions = category.revealConditions();
    // Gating applies only to a gated empire with the feature active and a category that has
    // conditions; in every other case the category passes without its conditions being tested.
    if (!empire || !empire->new_player_gating() || !GameFeatureProvince::isActive("NewPlayerGatingFeature") ||
        conditions.empty())
        return true;
    return Requirements::checkRequirements(conditions).passed();
}

// ResearchConstant

Promise<> ResearchConstant::OpenCategory(const SourceContext& source, std::string_view categoryUid,
                                         double percentCompleted, const Value& params) {
    // Failures come back as rejected promises with a reason, so callers can tell an empty uid from
    // an unknown one. Only the unknown uid is logged.
    if (categoryUid.empty())
        return Promise<>::Reject({{"reason", "category_uid_missing"}});
    const ResearchCategory* category = ResearchCategory::GetByUID(categoryUid);
    if (!category) {
        log::error("category not found %s", categoryUid);
        return Promise<>::Reject({{"reason", "category_not_found"}});
    }
    return ResearchSceneController::GetInstance(&source, *category, params)
        ->openPage(category->uid(), percentCompleted);
}

} // namespace veldrane
