/*
 * Builds a hero's skill graphs on first request, keeps them on the hero by preset slot, and
 * answers which skill categories a hero kind has. A new graph is subscribed to skill, ascended
 * level and hero updates, so it follows the records until skillGraphPurge cuts those links. The
 * static lookups work from a hero id alone and need no owned hero, except that the ascended level
 * is read from the records held for that id. Preview heroes with maxed skills are made here too
 * and shared for the rest of the run.
 */
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/skills/SkillGraph.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"

#include <map>

namespace veldrane {

namespace {

/// The level whose requirements a re-check looks at: the current one, or 1 before the first.
int checkedLevel(const SkillNode& node) {
    return node.currentLevel == 0 ? 1 : node.currentLevel;
}

/// Preview heroes at their kind's last level, kept for the run.
struct MaxOverrideHeroes {
    std::map<int, Ref<Hero>> byId;
};

} // namespace

Hero::~Hero() = default;

// A skill preset decides the cache key, through its preset slot id, even when a gear slot is
// passed as well; the gear slot is the key only on its own. With neither, the plain graph is used.
// The key also settles which records feed the graph: preset skills for a keyed graph, bound skills
// for the plain one.
Ref<SkillGraph> Hero::skillGraph(std::optional<int> gearPresetSlot, std::optional<int> skillPresetSlot) {
    const std::optional<int> slotKey =
        skillPresetSlot ? std::optional(HeroSkillPreset::getPresetSlotId(*skillPresetSlot)) : gearPresetSlot;
    Ref<SkillGraph>& graph = slotKey ? _presetGraphs[*slotKey] : _plainGraph;
    if (graph)
        return graph;
    graph = make<SkillGraph>(id(), gearPresetSlot, skillPresetSlot);
    // The callbacks hold a bare pointer because the graph itself owns the subscriptions in
    // `listening`; a counted reference in them would make the graph keep itself alive.
    SkillGraph* raw = graph.get();
    if (slotKey) {
        raw->listening.push_back(PresetHeroSkill::_addListener(
            [raw](const PresetHeroSkill::Notice& notice) { raw->_update(notice.key, notice.record); }));
    } else {
        raw->listening.push_back(BoundHeroSkill::_addListener(
            [raw](const BoundHeroSkill::Notice& notice) { raw->_update(notice.key, notice.record); }));
    }
    raw->listening.push_back(HeroSkill::AddActivateListener([raw] { raw->_buildSkillGraph(); }));
    const int heroId = id();
    raw->listening.push_back(HeroAscendedLevel::_addListener([raw, heroId](const HeroAscendedLevel::Notice&) {
        // Picks only nodes whose requirement equals the present ascended level, not those below
        // it. If level 1 of an unlearned node needs ascended level 3, the node is picked when the
        // record stands at 3, and not at 2 or 4. A missing record counts as 0.
        raw->checkAllNextLevel([heroId](const SkillNode& node) {
            if (!node.heroSkill->isAscendedType())
                return false;
            const Ref<HeroAscendedLevel> ascended =
                HeroAscendedLevel::GetByType(heroId, node.heroSkill->ascended_type());
            return node.heroSkill->getAscendedReqLevel(checkedLevel(node)) == (ascended ? ascended->level() : 0);
        });
    }));
    raw->listening.push_back(_addUpdateListener([raw](Hero& hero) {
        const int heroLevel = hero.getLevel();
        // Unlike the ascended check, this takes every node whose required level has been reached,
        // so a hero that jumps several levels at once skips none. Nodes without a row for the
        // checked level are left out.
        raw->checkAllNextLevel([heroLevel](const SkillNode& node) {
            const Fields row = node.heroSkill->levelData(checkedLevel(node));
            return row.exists() && heroLevel >= row.integer("req_level"_k);
        });
    }));
    return graph;
}

// After this the next skillGraph call builds and subscribes a new graph, so references taken
// earlier no longer match what the hero returns.
void Hero::skillGraphPurge() {
    // A screen may still hold a graph: unwiring it keeps later records from reaching it.
    if (_plainGraph)
        _plainGraph->listening.clear();
    for (auto& [slot, graph] : _presetGraphs)
        graph->listening.clear();
    _plainGraph = nullptr;
    _presetGraphs.clear();
}

int Hero::GetAscendedLevel(int heroId, std::string_view ascendedType) {
    const Ref<HeroAscendedLevel> record = HeroAscendedLevel::GetByType(heroId, ascendedType);
    return record ? record->level() : 0;
}

// A null hero counts as level 0, so it passes only if the sheet sets the required level to 0 or
// less.
bool Hero::CanShowAscendedUI(const Hero* hero) {
    const double required = Value(SheetConstants::Get("HERO"_k, "ASCENDED_LEVEL_REQ"_k, "100")).number();
    return GameFeatureProvince::isActive("AscendedHeroSkillFeature") && (hero ? hero->level() : 0) >= required;
}

std::optional<std::vector<std::string>> Hero::GetRelevantSkillCategoryUIDs(int heroId) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(heroId);
    if (!definition)
        return std::nullopt;
    return definition->category_uids();
}

std::vector<const HeroSkillCategory*> Hero::NonEmptyVisibleCategoriesForHero(int heroId) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(heroId);
    if (!definition)
        return {};
    const std::vector<std::string> uids = definition->category_uids();
    std::vector<const HeroSkillCategory*> categories =
        HeroVariant::BANNER_SKILL_TREE_MENU && !uids.empty()
            ? HeroSkillCategory::GetVisibleCategoriesFromUidList(uids, heroId)
            : HeroSkillCategory::GetAllVisibleCategories();
    // A category can be visible and still hold nothing for this kind, so those without a skill of
    // their type are dropped last, whichever list was taken.
    std::erase_if(categories, [definition](const HeroSkillCategory* category) {
        return !HeroSkill::HeroHasSkillType(definition->uid(), category->type());
    });
    return categories;
}

// The first call for an id fixes the result: later calls share the same object, so a change made
// to it shows everywhere. An id without a kind still gets a preview, with an empty skill table.
Ref<Hero> Hero::GetMaxOverrideHero(int heroId) {
    auto& cache = Runtime::get<MaxOverrideHeroes>().byId;
    if (const auto found = cache.find(heroId); found != cache.end())
        return found->second;
    Ref<Hero> preview = make<Hero>(Unregistered{});
    preview->_id = heroId;
    Value skills = Value::map();
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(heroId);
    for (const HeroSkill* skill : HeroSkill::GetAll()) {
        if (definition && skill->hero_definition_uid() == definition->uid())
            skills.set(Key(skill->uid()), Value{{"level", skill->getMaxLevel()}});
    }
    preview->_values = Value{{"id", heroId}, {"level", GetMaxHeroLevel(heroId)}, {"skills", skills}};
    cache.emplace(heroId, preview);
    return preview;
}

} // namespace veldrane
