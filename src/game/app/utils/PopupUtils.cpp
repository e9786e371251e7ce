#include "game/app/utils/PopupUtils.h"

#include "framework/data/User.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/alliance/AllianceGroup.h"
#include "game/app/GameUtils.h"
#include "game/app/Globals.h"
#include "game/app/PlayerContext.h"
#include "game/catalogue/definition/FavorItemConstants.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/research/Research.h"

namespace veldrane {
namespace {

bool bothEqualAndPositive(double mine, const Value& theirs) {
    return mine > 0 && theirs.number() > 0 && mine == theirs.number();
}

} // namespace

void showErrorPopup(std::string_view message, std::string_view title) {
    CommonPopups::Error({.title = title.empty() ? "error_popup_title" : title, .description = message});
}

void reinitializeCityBuildingForEdit() {
    if (const Ref<CityScene> city = CityScene::GetInstance())
        city->saveSwappedIndex();
}

void clearCityBuildingForEdit() {
    if (const Ref<CityScene> city = CityScene::GetInstance())
        city->clearSwappedIndex();
}

namespace GameUtils {

Value ResearchSpeedupParams(const ResearchEntry& research) {
    const Research* definition = Research::Get(research.researchId);
    const bool alliance = definition && definition->scope() == Research::kScopeAlliance;
    Value params = {
        {"title", alliance ? "favorpopup_speedup_alliance_research_v2" : "favorpopup_speedup_research"},
        {"favor_type",
         alliance ? Value::list({FavorItemConstants::kTypeAllianceResearchV2SpeedUp})
                  : Value::list({FavorItemConstants::kTypeSpeedUp, FavorItemConstants::kTypeEmpireResearchSpeedup})},
        {"speedup_type", alliance ? "AllianceResearchV2" : "Research"},
        {"speedup_target", research.researchId},
        {"research_type", definition ? definition->type() : 0},
        {"filter_data", research.completionTime - research.startTime},
        {"is_alliance_research", alliance},
    };
    if (!alliance)
        params.set("can_help", {{"can_help", true}, {"type", g_kResearchHelp}});
    return params;
}

Ref<rml::Document> LoadStorePopupForResearch(const ResearchEntry& research, const Value& options) {
    Value params = ResearchSpeedupParams(research);
    for (const auto& [name, value] : options.fields())
        params.set(name, value);
    return loadStorePopup(params);
}

bool isMyCity(const Value& userId, const Value& empireId) {
    const Ref<Empire> empire = Empire::current();
    return empire && bothEqualAndPositive(double(empire->user_id()), userId) &&
           bothEqualAndPositive(empire->id(), empireId);
}

bool isAllianceMemberCity(const Value& userId, const Value& empireId, const Value& allianceId) {
    if (isMyCity(userId, empireId))
        return false;
    return bothEqualAndPositive(PlayerContext::allianceId(), allianceId);
}

bool isAllianceGroupMemberCity(const Value& userId, const Value& empireId, const Value& allianceGroupId) {
    if (isMyCity(userId, empireId))
        return false;
    const std::optional<int> group = AllianceGroup::currentGroupId();
    return group && bothEqualAndPositive(*group, allianceGroupId);
}

std::optional<std::string> MyChatID() {
    const Ref<User> user = User::current();
    return user ? std::optional(user->chat_id()) : std::nullopt;
}

} // namespace GameUtils

} // namespace veldrane
