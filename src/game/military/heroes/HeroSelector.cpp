/*
 * Supplies the hero selection screen with its rows, opens it, and remembers which heroes were last
 * used in each slot. Rows come either from the player's own heroes or from an override set that
 * overrideHeroDataSource keeps in Runtime; the lookups here consult the override first. The recent
 * heroes are kept in a file cache, which SaveUsedHeroesCache updates and DefaultSort reads to put
 * them in front. Replacing the override also empties that cache.
 */
#include "game/military/heroes/HeroSelector.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Sort.h"
#include "framework/data/StaticClass.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/settings/FileCache.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/PageView.h"
#include "game/app/GlobalsVariant.h"
#include "game/city/Empire.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroDisplayUtil.h"
#include "game/military/heroes/roster/HeroAction.h"
#include "game/military/heroes/screens/HeroSelectionLayout.h"
#include "platform/rml/Document.h"

#include <algorithm>
#include <tuple>

namespace veldrane::HeroSelector {

namespace {

constexpr Key kRecentKey = "HeroSelectorRecent"_k;

// An unset map means the player's own heroes; a set one replaces them entirely.
struct Override {
    std::optional<std::map<std::string, Ref<Hero>>> heroes;
};

// The pointer leads into the stored override, so it must not be kept across a call of
// overrideHeroDataSource.
std::map<std::string, Ref<Hero>>* overrideHeroes() {
    std::optional<std::map<std::string, Ref<Hero>>>& heroes = Runtime::get<Override>().heroes;
    return heroes ? &*heroes : nullptr;
}

/// One file for each player, named from the player's id.
std::optional<std::string> recentNamespace() {
    // Without an empire there is no name for the file, and the cache functions then read and write
    // nothing.
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return std::nullopt;
    return "UserHeroSelectorRecent" + std::to_string(empire->user_id());
}

const StaticData* rarityOf(const CustomHeroDefinition& definition) {
    const StaticClass* rarities = StaticData::FindClass("HeroRarity");
    // Null when the class or the rarity is missing; toValue then leaves the key out.
    return rarities ? rarities->GetByUID(definition.text("rarity"_k)) : nullptr;
}

Value optionalText(const std::optional<std::string>& text) {
    return text ? Value(*text) : Value();
}

} // namespace

// Optional texts keep their key with an absent value, while rarity and override_hero appear only
// when they are set.
Value HeroRow::toValue() const {
    Value row{{"id", id},
              {"image", optionalText(image)},
              {"slanted_image", optionalText(slanted_image)},
              {"name", name},
              {"uid", uid},
              {"showcase_prefab", optionalText(showcase_prefab)},
              {"is_locked", is_locked}};
    if (rarity)
        row.set("rarity"_k, rarity->values());
    if (override_hero)
        row.set("override_hero"_k, override_hero);
    return row;
}

// The promise is fulfilled on a cancel too, so callers have to look at the result: a choice of
// heroes 4 and 9 gives hero_id 4 with both ids in hero_ids, and a cancel gives hero_id false with
// an empty list.
Promise<Value> Open(const Value& params) {
    Promise<Value> chosen;
    make<HeroSelectionLayout>(params, [chosen](const Value& payload) {
        const Value ids = payload["hero_ids"_k].isTable() ? payload["hero_ids"_k] : Value::list();
        if (ids.empty())
            log::info("Canceled hero selection or deselected heroes");
        else
            log::info("Selected hero(es) %s", json::encode(ids));
        chosen.fulfill({{"hero_id", ids.empty() ? Value(false) : ids.at(0)}, {"hero_ids", ids}});
    });
    return chosen;
}

void LoadHeroPage(std::optional<int> heroId, const Value& /*params*/) {
    if (!heroId) {
        const std::vector<Ref<Hero>> heroes = Hero::GetAll();
        if (heroes.empty())
            return;
        // Without an id the first of the player's heroes is taken.
        heroId = heroes.front()->id();
    }
    const Ref<Hero> hero = Hero::Get(*heroId);
    // A captured or dead hero has a page of its own. An id without a hero passes both tests and
    // may still get a row, since rows are built from definitions.
    if (hero && hero->isCaptured()) {
        pushDocument("hero_captured_profile.rml", {{"hero", hero}});
        return;
    }
    if (hero && hero->isDead()) {
        PageView::Push("heroprofile_sub_title", "hero_dead_profile", {{"hero", hero}});
        return;
    }
    const std::optional<HeroRow> row = GetHeroData(*heroId);
    if (!row) {
        log::error("not displaying hero because cannot find hero with id %s", *heroId);
        return;
    }
    Open({{"heroes", Value::list({row->toValue()})}});
}

void ShowHeroPage(std::optional<std::pair<double, double>> otherPlayer) {
    // The view mode without other_data stands for the player's own heroes.
    Value params{{"mode", "view"}};
    if (otherPlayer)
        params.set("other_data"_k, {{"user_id", otherPlayer->first}, {"empire_id", otherPlayer->second}});
    Open(params);
}

std::vector<HeroRow> GetAllHeroData() {
    std::vector<HeroRow> rows;
    if (const std::map<std::string, Ref<Hero>>* heroes = overrideHeroes()) {
        // The map is ordered by its text keys, so "10" comes before "2"; display_order is not
        // applied to an override.
        for (const auto& [id, hero] : *heroes) {
            const CustomHeroDefinition* definition = CustomHeroDefinition::Get(hero->id());
            if (!definition)
                continue;
            HeroRow row = GetHeroDataFromDefinition(*definition, hero->level());
            // The row carries the hero itself, so the screen need not look it up among the
            // player's own.
            row.override_hero = hero;
            rows.push_back(std::move(row));
        }
        return rows;
    }
    std::vector<const CustomHeroDefinition*> definitions = CustomHeroDefinition::GetAll();
    sortBy(definitions, [](const CustomHeroDefinition* definition) { return definition->number("display_order"_k); });
    for (const CustomHeroDefinition* definition : definitions) {
        const Ref<Hero> hero = Hero::Get(definition->id());
        // A hero that the player does not have is shown with the looks of level 1.
        rows.push_back(GetHeroDataFromDefinition(*definition, hero ? hero->level() : 1));
    }
    return rows;
}

std::optional<HeroRow> GetHeroData(int heroId) {
    // Builds all rows for each call, so a caller that needs several heroes does better to call
    // GetAllHeroData once. Moving the row out is fine because the list is a temporary.
    for (HeroRow& row : GetAllHeroData()) {
        if (row.id == heroId)
            return std::move(row);
    }
    return std::nullopt;
}

// Differs from GetSyncedHeroDataFromId only without an override: this one searches by custom
// definition id, the other by the hero's own id.
Ref<Hero> GetHeroById(int heroId) {
    if (const std::map<std::string, Ref<Hero>>* heroes = overrideHeroes()) {
        const auto found = heroes->find(std::to_string(heroId));
        return found == heroes->end() ? nullptr : found->second;
    }
    return Hero::GetByCustomDefinitionId(heroId);
}

Ref<Hero> GetSyncedHeroDataFromId(int id) {
    if (const std::map<std::string, Ref<Hero>>* heroes = overrideHeroes()) {
        const auto found = heroes->find(std::to_string(id));
        return found == heroes->end() ? nullptr : found->second;
    }
    return Hero::Get(id);
}

HeroRow GetHeroDataFromDefinition(const CustomHeroDefinition& definition, int level) {
    const Fields assets = HeroDisplayUtil::GetHeroAssetDataByCustomDef(&definition, level);
    HeroRow row{.id = definition.id(),
                .name = definition.hero_name(),
                .uid = definition.uid(),
                .is_locked = !GetSyncedHeroDataFromId(definition.id()),
                .rarity = rarityOf(definition)};
    // Without asset data the images and the prefab stay unset, and the row is still returned.
    if (assets.exists()) {
        row.image = assets.nonEmptyText("profile_image"_k);
        row.slanted_image = assets.nonEmptyText("slanted_profile_image"_k);
        row.showcase_prefab = assets.nonEmptyText("city_asset"_k);
    }
    return row;
}

// Returns null when hero slots are off or the element is missing, so callers have to check the
// result.
Ref<ViewModel> BindBoostButton(rml::Document& document, std::string_view elementId,
                               std::function<void(const Value&)> heroSelectHandler, std::string_view boostView) {
    if (!GlobalsVariant::kUseHeroSlots)
        return nullptr;
    const Ref<rml::Element> element = document.GetElementById(elementId);
    if (!element) {
        log::warning("cannot find element");
        return nullptr;
    }
    const Ref<ViewModel> model = MVCView::Instance(boostView.empty() ? "boost_upgrade_button" : boostView);
    PageView::Bind(element, model);
    // The button receives the override as it is at this moment; a later change of the source does
    // not reach it from here.
    if (const std::map<std::string, Ref<Hero>>* heroes = overrideHeroes()) {
        Value data = Value::map();
        for (const auto& [id, hero] : *heroes)
            data.set(Key(id), hero);
        model->call("setOverrideData"_k, data);
    }
    // The model holds this connection, so a strong reference in the listener would keep the model
    // alive through itself. The weak one lets it go and does nothing if it is already gone.
    model->pageListeners() += document.AddEventListener("unload", [weak = Weak<ViewModel>(model.get())](rml::Event&) {
        if (const Ref<ViewModel> bound = weak.lock())
            bound->unbind();
    });
    if (heroSelectHandler)
        model->addEventHandler("heroSelect", std::move(heroSelectHandler));
    return model;
}

// A fulfilled promise means go on without further questions, a rejected one that the player turned
// back. The popup appears only when no hero is slotted although a useful one is at hand.
AnyPromise ConfirmNoHero(const std::map<int, Ref<Hero>>& slottedHeroes, std::optional<std::string> slotType,
                         Ref<ViewModel> boostUpgradeButton) {
    if (!GlobalsVariant::kUseHeroSlots || !GameSettings::IsBinaryOptionOn("no_hero_popup"_k))
        return Promise<>::Fulfill();
    if (!slottedHeroes.empty()) {
        // Heroes are slotted, so the choice is saved through the button and no question is needed.
        if (boostUpgradeButton)
            boostUpgradeButton->call("saveCache"_k);
        return Promise<>::Fulfill();
    }
    if (!slotType)
        return Promise<>::Fulfill();
    // A hero is worth asking about only if it is in the city, neither captured nor dead, free to
    // slot, and has at least one bonus for this slot type.
    const bool anyUseful = std::ranges::any_of(Hero::GetAll(), [&](const Ref<Hero>& hero) {
        return hero->inCity() && !hero->isCaptured() && !hero->isDead() && hero->isFreeToSlot() &&
               !hero->getBonusList(*slotType).empty();
    });
    if (!anyUseful)
        return Promise<>::Fulfill();
    Promise<> decided;
    PageView::LoadModal("confirm_no_slotted_hero_popup",
                        {{"ok_callback", Value::function([decided] { decided.fulfill(); })},
                         {"cancel_callback", Value::function([decided, boostUpgradeButton] {
                              // The caller is told to stop before the selector opens again.
                              decided.reject();
                              if (boostUpgradeButton)
                                  boostUpgradeButton->call("openSelector"_k);
                          })}});
    return decided;
}

void overrideHeroDataSource(const std::map<std::string, Ref<Hero>>& heroes) {
    std::optional<std::map<std::string, Ref<Hero>>>& stored = Runtime::get<Override>().heroes;
    // An empty map ends the override rather than standing for a player without heroes.
    if (heroes.empty())
        stored.reset();
    else
        stored = heroes;
    // The recent lists are dropped at each change of source, including the return to the player's
    // own heroes.
    ClearUsedHeroesCache();
}

void ClearUsedHeroesCache() {
    if (const std::optional<std::string> nameSpace = recentNamespace())
        FileCache::Flush(*nameSpace, kRecentKey);
}

UsedHeroes GetUsedHeroesCache() {
    UsedHeroes used;
    const std::optional<std::string> nameSpace = recentNamespace();
    if (!nameSpace)
        return used;
    // The file maps each slot's id, as text, to hero ids with the most recent first.
    for (const auto& [slot, ids] : FileCache::Get(*nameSpace, kRecentKey).fields()) {
        std::vector<int>& list = used[slot];
        for (const Value& id : ids.items())
            list.push_back(id.integer());
    }
    return used;
}

UsedHeroes SaveUsedHeroesCache(const std::map<int, int>& slottedHeroes) {
    UsedHeroes used = GetUsedHeroesCache();
    // Only the slots passed in change; the lists of other slots are written back as they were
    // read.
    for (const auto& [slotId, heroId] : slottedHeroes) {
        std::vector<int>& list = used[std::to_string(slotId)];
        // Erasing first keeps each id in the list once: with 3, 7 stored, using hero 7 gives 7, 3.
        std::erase(list, heroId);
        list.insert(list.begin(), heroId);
    }
    if (const std::optional<std::string> nameSpace = recentNamespace()) {
        Value stored = Value::map();
        for (const auto& [slot, ids] : used)
            stored.set(Key(slot), Value::listOf(ids));
        FileCache::Set(*nameSpace, kRecentKey, stored);
    }
    // Without an empire nothing is stored, but the caller still gets the updated lists.
    return used;
}

// Sorts the given vector in place and returns the same one. Both steps are optional, and the
// second outranks the first: recent heroes go in front whatever their score.
std::vector<HeroRow>& DefaultSort(std::vector<HeroRow>& heroes, std::optional<std::string> heroActionUid,
                                  std::optional<int> slotId) {
    if (heroActionUid) {
        stableSort(heroes, [&](const HeroRow& a, const HeroRow& b) {
            const HeroAction::Score first = HeroAction::GetScore(GetSyncedHeroDataFromId(a.id).get(), *heroActionUid);
            const HeroAction::Score second = HeroAction::GetScore(GetSyncedHeroDataFromId(b.id).get(), *heroActionUid);
            // A lower priority number comes first, then the higher score, then the lower id. At
            // equal priority, a score of 50 with id 4 precedes a score of 30 with id 2. The id
            // settles ties, so the order does not depend on the input.
            return std::tuple(first.priority, -first.score, a.id) < std::tuple(second.priority, -second.score, b.id);
        });
    }
    if (slotId) {
        const UsedHeroes used = GetUsedHeroesCache();
        const auto recent = used.find(std::to_string(*slotId));
        if (recent != used.end()) {
            // Walks from the oldest to the newest and moves each to the front, so the newest ends
            // up first. With 7, 3 stored and rows 1, 3, 7, moving 3 gives 3, 1, 7 and moving 7
            // gives 7, 3, 1.
            for (auto id = recent->second.rbegin(); id != recent->second.rend(); ++id) {
                const auto row = std::ranges::find(heroes, *id, &HeroRow::id);
                // A remembered hero may be missing from the rows given here, and is then skipped.
                if (row == heroes.end())
                    continue;
                // Taken out before the erase, which destroys the element and shifts the ones
                // behind it.
                HeroRow moved = std::move(*row);
                heroes.erase(row);
                heroes.insert(heroes.begin(), std::move(moved));
            }
        }
    }
    return heroes;
}

} // namespace veldrane::HeroSelector
