/*
 * Answers one-off questions and carries out small pushes for the tutorial, keeping no state of its
 * own: each call asks the managers, registries and active scene afresh. A step's `resources` text
 * becomes a StepRequirement in getReqsForStep(), and getDependencyForResourceReqs() then weighs it
 * against the player's progress. simulateAdvanceStep() acts through the tutorial manager or the
 * map scene, depending on what the current step waits for.
 */
#include "game/tutorial/TutorialUtils.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/app/AccountManager.h"
#include "game/app/flow/AppShutdownManager.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/map/MapScene.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/troops/TroopChecks.h"
#include "game/military/troops/Unit.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/rules/requirements/Requirements.h"
#include "game/skills/SkillChecks.h"
#include "game/skills/Skills.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/UlvUserActionController.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"

#include <cctype>

namespace veldrane::TutorialUtils {
namespace {

// An absent result means that there is no level to compare, and the callers then let the
// requirement pass.
std::optional<int> levelOf(const std::string& level) {
    return Value(level).optionalInteger();
}

} // namespace

// The uid ends at the first comma and the rest is the level: "barracks,3" gives uid "barracks" and
// level "3". Without a comma, substr() takes the whole text and the level stays "1". A text such
// as ",3" has no uid and so gives no requirement.
std::optional<StepRequirement> getReqsForStep(const TutorialStep& step) {
    const std::string resources = step.resources();
    if (resources.empty() || resources == "0")
        return std::nullopt;
    const std::size_t comma = resources.find(',');
    StepRequirement requirement{resources.substr(0, comma)};
    if (requirement.uid.empty())
        return std::nullopt;
    if (comma != std::string::npos)
        requirement.level = resources.substr(comma + 1);
    return requirement;
}

// The first registry that knows the uid decides, in the order building, research, unit, skill. A
// uid that none of them knows passes, so a step can name other things without being held back.
bool getDependencyForResourceReqs(const StepRequirement& requirement) {
    if (requirement.uid.empty())
        return true;
    const HeroesSourceContext source({Hero::current()}, City::current());
    if (Building::GetByUID(requirement.uid)) {
        const std::optional<int> level = levelOf(requirement.level);
        return !level || Requirements::checkBuildingRequirements(source, requirement.uid, *level).passed();
    }
    if (Research::GetByUID(requirement.uid)) {
        const std::optional<int> level = levelOf(requirement.level);
        if (!level)
            return true;
        // Research that has already reached the level fails here, although its requirements are
        // met, because the step would have nothing left to ask for.
        if (EmpireResearch::GetLevel(requirement.uid) >= *level) {
            log::info("Research Already Completed! Remove Slice!");
            return false;
        }
        return Requirements::checkResearchRequirements(source, requirement.uid, *level).passed();
    }
    if (Unit::GetByUID(requirement.uid)) {
        // Units take no level, so the step's level is ignored; an absent result counts as not
        // passed.
        const std::optional<RequirementResult> result = Requirements::checkUnitRequirements(requirement.uid);
        return result && result->passed();
    }
    if (HeroSkill::GetByUID(requirement.uid)) {
        const std::optional<int> level = levelOf(requirement.level);
        return !level || Requirements::checkSkillRequirements(requirement.uid, *level).passed();
    }
    return true;
}

bool simulateAdvanceStep() {
    TutorialManager& manager = TutorialManager::getInstance();
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    // A failure count above 0 means that the search for the step's target is still running, so
    // there is nothing to push yet.
    if (!manager.isActive() || !scene || !manager.currentStep || manager.watcher().failCountOnSetUIWatcher > 0)
        return false;
    if (manager.currentStep->isBuildingClickStep()) {
        auto* city = dynamic_cast<MapScene*>(scene.get());
        if (!city)
            return false;
        city->forceTapOnBuilding();
    } else if (manager.hasAwaitedClick()) {
        // The click comes first and the step's chain after it, as with a real tap on the element.
        manager.simulateClick();
        manager.executeUIChainCallback();
    } else {
        manager.unlockAndAdvanceSlice();
    }
    return true;
}

void startNewUserWithSequence(const Value& sequenceId) {
    // An absent id ends the call before the account is touched.
    if (sequenceId.isAbsent()) {
        log::error("sequence not found!");
        return;
    }
    NetController::GetInstance().netRequest({.controller = "empire",
                                             .action = "unbind_current_debug",
                                             .params = {{"sequence_id", sequenceId}},
                                             .callback = [](const Value&) { AppShutdownManager::log_out(false); }});
    AccountManager::Get().logout();
    AppShutdownManager::restart_app();
}

Value QuestBarTriggerParams() {
    auto* hud = Runtime::find<GameAppDelegate>();
    const Ref<UIDocument> bar = hud ? hud->g_recommended_quest() : nullptr;
    if (!bar || !hasScript(bar, "getQuestBarTriggerParam"))
        return {};
    return callScript(bar, "getQuestBarTriggerParam");
}

int NavigationDepth() {
    // With no active scene the cast also gives null, so the depth is 0, as for a scene that is no
    // navigation stack.
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    if (auto* stack = dynamic_cast<UINavStackScene*>(scene.get()))
        return stack->getStackSize();
    return 0;
}

void CloseNavigationDocuments() {
    if (const Ref<UINavScene> navigation = UINavScene::GetInstance())
        navigation->closeAllDocuments();
}

void LogGroupOfSlice(const TutorialSlice& slice) {
    const std::string& condition = slice.lua();
    const std::size_t at = condition.find("getGroupID(");
    // "getGroupID(" is 11 characters long, so the digit sits at `at + 11` and the bracket at `at +
    // 12`; the length test must come first to keep both reads in range. "getGroupID(4)" gives 4
    // groups, while "getGroupID(12)" has a digit where the bracket belongs and is not logged.
    if (at == std::string::npos || at + 13 > condition.size() ||
        !std::isdigit(static_cast<unsigned char>(condition[at + 11])) || condition[at + 12] != ')')
        return;
    const int groups = condition[at + 11] - '0';
    const Ref<Empire> empire = Empire::current();
    TutorialManager& manager = TutorialManager::getInstance();
    UlvUserActionController::UploadInfoLog(
        formatText("Triggered condition %s... user_id: %s, sequence_id: %s, slice_id: %s, group_id: %s",
                   condition.substr(at, 13), empire ? empire->user_id() : 0, manager.sequence_id.toString(),
                   Value(slice.slice_id()).toString(), TutorialManager::GetGroupIdFromUserId(groups)));
}

// The result has at least one part and at most `splits` + 1. "a, b, c" with one split gives "a"
// and "b, c"; an empty text gives one empty part.
std::vector<std::string> SplitParams(std::string_view text, std::size_t splits) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (parts.size() < splits) {
        const std::size_t comma = text.find(',', at);
        if (comma == std::string_view::npos)
            break;
        parts.emplace_back(strings::trim(text.substr(at, comma - at)));
        at = comma + 1;
    }
    // After a trailing comma `at` equals the text's length, which substr() accepts, so the last
    // part is then empty.
    parts.emplace_back(strings::trim(text.substr(at)));
    return parts;
}

} // namespace veldrane::TutorialUtils
