#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "platform/app/ZRTimer.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Quest;
class Task;
struct BuildingSlotPair;

/// The page and the element on it that one step of a quest's guidance flickers.
struct GuidanceStep {
    std::string doc;
    std::string element;
    /// The flicker's share of the element's width.
    std::optional<double> width;

    bool isValid() const { return !doc.empty() && !element.empty(); }
    std::string toJson() const;
};

struct GuidanceSteps {
    /// Positions from 1.
    int nextStepId = 1;
    std::optional<int> curStepId;
    std::vector<GuidanceStep> steps;
};

/// Leads the player through the pages of the recommended quest that was tapped on the quest bar: each page, as it
/// opens, flickers the button or cell to press and points a hand at it. Nothing is blocked; a tap in the city
/// elsewhere ends it.
class HightLightController final : public LegacyBaseController<HightLightController> {
public:
    void setClickedQuest(std::string_view uid);
    void cleanAll();
    void resetClickedQuest() { clickedQuestUID.reset(); }
    std::optional<GuidanceStep> getNextHighlightElem(std::string_view uid);
    bool constructSteps(const Quest* quest, const BuildingSlotPair& pair);
    std::optional<GuidanceStep> getCurrentStep() const;
    void tryToLoadStep(const GuidanceStep& step);
    void advanceStep(std::optional<std::string> uid = {});
    void clearCurrentStep();
    void cleanAllFlickers();
    void cancelWaitTimer() { waitPageLoadedTimer.cancel(); }
    const std::optional<std::string>& getClickedQuest() const { return clickedQuestUID; }

    static bool ShowFlicker(const GuidanceStep& step);
    static bool CleanFlicker(const GuidanceStep& step);
    static void SendPostNotifForScroll(std::string_view documentName, std::string_view scrollId);
    static constexpr std::string_view kFullyLoadedNotification = "asyncpage.fullyloaded";

private:
    void init() override;
    void onDocumentLoaded(const std::string& name);
    void onScriptEvent(const Value& values);
    void onFullyLoaded(const Value& values);
    void scrollTo(const GuidanceStep& step, std::string_view containerId);

    std::optional<std::string> clickedQuestUID;
    std::map<std::string, GuidanceSteps, std::less<>> steps;
    bool needReloadStep = false;
    ScopedTimer waitPageLoadedTimer;
    Ref<Task> task;
    Connections _observers;
};

} // namespace veldrane
