// How each type of requirement row looks, and where a tap on it leads.

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/alliance/AllianceResearch.h"
#include "game/app/GameUtils.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/catalogue/FavorItem.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/troops/Unit.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "game/skills/Skills.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"
#include "platform/app/ServerTime.h"

namespace veldrane::RequirementListUtil {

namespace {

using Display = std::optional<RequirementDisplay>;
using ViewClose = std::function<void()>;
using RequirementFlow::ButtonCallbacks;

/// A click that has nothing to wait for.
std::function<Promise<>()> immediate(std::function<void()> action) {
    return [action = std::move(action)] {
        action();
        return Promise<>::Fulfill();
    };
}

int levelOf(const RequirementRow& row) {
    return Value(row.need).integer();
}

std::string nameOf(const StaticData* definition) {
    return definition ? localize(definition->getName()) : "";
}

std::string imageOf(const StaticData* definition) {
    return definition ? definition->getImage() : "";
}

Display buildQueue(const RequirementRow&, const ViewClose&) {
    return {{.name = localize("requirements_queue_full"), .image = "pi_buildqueue_2.png"}};
}

template <class Job> std::optional<double> completionOf(const Ref<Job>& job) {
    return job ? std::optional<double>(job->completion_time()) : std::nullopt;
}

Display researchQueue(const RequirementRow& row, const ViewClose&) {
    std::string_view nameKey = "research_queue_full";
    std::optional<double> freeAt;
    if (row.research_scope == Research::kScopeAlliance) {
        freeAt = completionOf(AllianceResearchUtils::getLeastTimeRemainingResearchInProgress());
    } else {
        const Research* research = Research::GetByUID(row.uid);
        if (!research)
            log::warning("Uid '%s' is not a valid Research uid, default research type to regular.", row.uid);
        const int type = research ? research->type() : Research::kRESEARCH_REGULAR;
        if (research && type == Research::kRESEARCH_REGULAR &&
            GameFeatureProvince::isActive("OneTimerPerBuildingFeature"))
            freeAt = completionOf(EmpireResearch::Get(research->id()));
        else
            freeAt = completionOf(City::current()->getFirstResearchInProgress(type));
        if (type == Research::kRESEARCH_ABILITY_TRAINING)
            nameKey = "dungeon_mastery_queue_full";
    }

    RequirementDisplay display{.name = localize(nameKey), .image = "hammer_red_icon.png"};
    if (freeAt) {
        const std::string timeLeft = NumberFormatter::formatTimer(std::max(0.0, *freeAt - serverTime()));
        display.name_2 = localize("requirements_available_in", {{"time_left", timeLeft}});
    }
    return display;
}

Display heroLevel(const RequirementRow& row, const ViewClose& viewClose) {
    const auto openStore = [viewClose, heroId = row.hero_id.value_or(0)] {
        if (viewClose && !HeroSkillHeaderVariant::PUSH_POPUP)
            viewClose();
        loadStorePopup({{"title", "hero_boosts_title"},
                        {"favor_type", FavorItem::kTypeXp},
                        {"show_buffs", true},
                        {"full_height", true},
                        {"hero", Hero::Get(heroId)}});
    };
    return {{.name = localize("craft_hero_level_required", {{"level", row.need}}),
             .image = "battlexp_icon.png",
             .on_click = immediate(openStore)}};
}

Display building(const RequirementRow& row, const ViewClose&) {
    const Building* kind = Building::GetByUID(row.uid);
    const int level = levelOf(row);
    RequirementDisplay display{
        .name = localize("requirements_building_name", {{"building_name", nameOf(kind)}, {"level_number", level}})};
    std::string text;
    if (kind) {
        display.image = kind->getImage(level);
        display.asset = kind->getAsset(level);
        if (const auto mesh = kind->getMeshInfo(level))
            display.mesh_info = {
                {"mesh", mesh->mesh}, {"camera_distance", mesh->camera_distance}, {"idle", mesh->idle}};
        text = kind->getRequirementText(level).value_or("");
    }
    display.on_click = immediate([uid = row.uid, level, text, image = display.image] {
        ShowRequirementIfHasText("building_unmet_req", text, image, &ButtonCallbacks::on_goto,
                                 [uid, level] { RequirementFlow::RequireBuilding(uid, level); });
    });
    return display;
}

Display research(const RequirementRow& row, const ViewClose&) {
    const Research* definition = Research::GetByUID(row.uid);
    const bool hasLevels = row.need != 1 || (definition && definition->levelData(2).exists());
    const std::string name = nameOf(definition);
    const auto startFlow = [uid = row.uid] {
        const Promise<> outcome;
        const HeroesSourceContext context({Hero::current()}, City::current());
        RequirementFlow::RequireResearch(&context, uid,
                                         {[outcome] { outcome.fulfill(); }, [outcome] { outcome.reject(); }});
        return outcome;
    };
    return {{.name = hasLevels ? localize("requirements_researching_name",
                                          {{"research_name", name}, {"level_number", Value(row.need).text()}})
                               : localize("requirements_name_only", {{"requirements_name", name}}),
             .image = "research_icon.png",
             .on_click = startFlow}};
}

void leadToTroop(const Unit& unit) {
    if (unit.isCommanderBarrackUnit())
        PromotionController::showContextualSale(FavorView::PAGE_COMMANDER_TROOPS,
                                                BIClientController::kReferrerRequirements);
    else if (unit.isRunecastBarrackUnit())
        BuildingDocuments::TryShow("building_c_runecast_hall");
    else if (unit.isBarrackUnit())
        BuildingDocuments::TryShow(Building::kBarracksUid);
    else if (unit.isConvertHallBarrackUnit())
        BuildingDocuments::TryShow("building_c_barracks_convert_hall");
    else if (unit.isMercBarracksUnit())
        BuildingDocuments::TryShow("building_c_urban_merc_barracks");
}

Display troop(const RequirementRow& row, const ViewClose&) {
    const Unit* unit = Unit::GetByUID(row.uid);
    if (!unit)
        return std::nullopt;
    return {{.name = nameOf(unit), .image = imageOf(unit), .on_click = immediate([unit] { leadToTroop(*unit); })}};
}

Display item(const RequirementRow& row, const ViewClose&) {
    const FavorItem* definition = FavorItem::GetByUID(row.uid);
    if (!definition) {
        log::error("Cannot find item with UID %s", row.uid);
        return std::nullopt;
    }
    const auto showPopup = [definition] {
        RequirementFlow::ShowRequirementForFavorItem(definition);
        return Promise<>();
    };
    return {{.name = nameOf(definition), .image = imageOf(definition), .on_click = showPopup}};
}

Display currency(const RequirementRow& row, const ViewClose&) {
    // A rechargeable currency is of neither currency sheet.
    const StaticData* definition = StaticData::FetchByUID(row.uid);
    if (!definition)
        return std::nullopt;
    RequirementDisplay display{.name = nameOf(definition), .image = imageOf(definition)};
    if (const IDisplayable* sold = definition->as<IDisplayable>()) {
        display.on_click = immediate([sold] {
            loadStorePopup({{"title", "favorpopup_purchase_resources"}, {"favor_type", sold->getFavorType()}});
        });
    }
    return display;
}

void openMaterialStore() {
    loadStorePopup(
        {{"title", "craft_get_materials"},
         {"favor_type", Value::list({FavorItem::kDisplayTypeRandomMaterialChest, FavorItem::kTypeRandomChest})},
         {"tip", localize("crafting_material_chest_tip")}});
}

Display material(const RequirementRow& row, const ViewClose&) {
    const std::vector<const CraftResource*>* materials = CraftResource::getMaterialsByType(row.material_type);
    const CraftResource* sample = !materials || materials->empty() ? nullptr : materials->front();
    const auto explain = [sample] {
        ShowRequirementIfHasText("crafting_unmet_req", sample ? sample->requirement_text() : "", imageOf(sample),
                                 &ButtonCallbacks::on_get_more, openMaterialStore);
    };
    return {{.name = sample ? localize(sample->type_name()) : "",
             .image = imageOf(sample),
             .on_click = immediate(explain)}};
}

Display craftPart(const RequirementRow& row, const ViewClose&) {
    const StaticData* part = StaticData::FetchByUID(row.uid);
    return {{.name = nameOf(part), .image = imageOf(part)}};
}

Display unlock(const RequirementRow& row, const ViewClose&) {
    const NamedBonus* bonus = NamedBonus::GetByUID(row.uid);
    return {{.name = nameOf(bonus), .image = bonus ? bonus->icon() : ""}};
}

Display gear(const RequirementRow& row, const ViewClose&) {
    const CraftRecipe* recipe = CraftRecipe::GetByUID(row.uid);
    // Without chosen gear the row has no quality of its own: its need is the quality.
    const Value values = {{"name", recipe ? localize(recipe->output()) : ""},
                          {"level", row.quality.value_or(levelOf(row))}};
    return {{.name = localize("craftrecpie_name_level", values), .image = imageOf(recipe)}};
}

template <class Skill> Display skill(const RequirementRow& row, const ViewClose&) {
    const Skill* definition = Skill::GetByUID(row.uid);
    return {{.name = nameOf(definition), .image = definition ? definition->getLevelImage(levelOf(row)) : ""}};
}

} // namespace

std::map<std::string_view, Processor> GetProcessMap() {
    using namespace RequirementKind;
    return {{kBuildQueue, buildQueue},
            {kResearchQueue, researchQueue},
            {kHeroLevel, heroLevel},
            {kBuilding, building},
            {kResearch, research},
            {kAllianceResearch, research},
            {kItem, item},
            {kTroop, troop},
            {kResource, currency},
            {kCurrency, currency},
            {kCraftResource, material},
            {"CraftCore", craftPart},
            {"CraftPiece", craftPart},
            {"CraftGem", craftPart},
            {"CraftBanner", craftPart},
            {kGear, gear},
            {kHeroSkill, skill<HeroSkill>},
            {kBeastSkill, skill<BeastSkill>},
            {kUnlock, unlock}};
}

} // namespace veldrane::RequirementListUtil
