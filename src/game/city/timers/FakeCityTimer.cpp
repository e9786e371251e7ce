/*
 * Defines the placeholders of the build, research and train queues: when each one shows, when it
 * is locked and where a click leads. The table holds plain functions that ask the feature gates,
 * the city and its buildings on each call, so a placeholder keeps no state of its own and follows
 * a change at the bar's next refresh. Research and training go through Workplace, which chooses
 * between opening a building and offering to build it. The second research queue can instead
 * depend on the city's own state.
 */
#include "game/city/timers/FakeCityTimer.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/city/City.h"
#include "game/city/timers/BrtUtil.h"
#include "game/city/timers/CityTimerVariant.h"

namespace veldrane {

namespace {

/// A queue whose work is done in a building, of which a gate allows a second.
struct Workplace {
    std::string_view uid;
    std::string_view secondUid;
    std::string_view type;
    std::string_view secondFeature;

    bool allowsSecond() const {
        return GameFeatureProvince::isActive(CityBuildingQueue::kFeature) &&
               GameFeatureProvince::isActive(secondFeature);
    }
    bool lacksFirst() const { return !SyncedBuilding::GetFirstByUID(uid); }
    // Also true while the gates are closed, so a second building that already exists doesn't count
    // then.
    bool lacksSecond() const { return !allowsSecond() || !SyncedBuilding::GetFirstByUID(secondUid); }

    /// When all are busy, the first one's page shows what it is doing.
    void openFree() const {
        std::string chosen(uid);
        if (allowsSecond()) {
            if (const auto free = CityBuildingQueue::GetFreeCityBuildings(*City::current(), type); !free.empty())
                chosen = free.front()->uid();
        }
        BuildingDocuments::TryShow(chosen);
    }

    void useFirst() const {
        if (lacksFirst())
            BuildingUtils::OpenBuildOrUpgradePopup(uid);
        else
            openFree();
    }

    // With the gates closed, lacksSecond() is true and allowsSecond() is false, so the click does
    // nothing. With them open and no second building, it offers to build one.
    void useSecond() const {
        if (!lacksSecond())
            openFree();
        else if (allowsSecond())
            BuildingUtils::OpenBuildOrUpgradePopup(secondUid);
    }
};

constexpr Workplace kAcademy{Building::kAcademyUid, "building_c_urban_academy_2", Building::kTypeResearch,
                             "BuildingLab2"};
constexpr Workplace kBarracks{Building::kBarracksUid, "building_c_urban_barracks_2", Building::kTypeTrain,
                              "BuildingHotel2"};

bool always() {
    return true;
}

// Without a current city the queue counts as locked.
bool isSecondBuildLocked() {
    return !City::current() || !City::current()->secondBuildQueueActive();
}

void useSecondBuild() {
    if (isSecondBuildLocked())
        Building::UseBuildQueueItem();
    else
        BrtUtil::GotoFirstQuestBuilding();
}

bool sellsSecondResearch() {
    return GameFeatureProvince::isActive("SecondResearchQueueFeature"_k);
}

// Two rules share this queue. With SecondResearchQueueFeature on, the city's own state unlocks it;
// otherwise the second building must be both allowed and built.
bool isSecondResearchLocked() {
    if (!sellsSecondResearch())
        return kAcademy.lacksSecond();
    return !City::current() || !City::current()->secondResearchQueueActive();
}

void useSecondResearch() {
    if (!sellsSecondResearch())
        kAcademy.useSecond();
    else if (isSecondResearchLocked())
        City::UseResearchQueueItem();
    else
        kAcademy.openFree();
}

using namespace CityTimerVariant;

// The first row of a kind is the first to give up its place in a fresh bar, since the manager
// searches from the front. Each FakeCityTimer keeps a reference to its row, so the table has to
// live as long as they do.
constexpr FakeCityTimer::Definition kDefinitions[] = {
    {FakeCityTimer::BUILD, "build_icon.png", "fake_build_timer_first_priority_text", always, [] { return false; },
     BrtUtil::GotoFirstQuestBuilding},
    {FakeCityTimer::BUILD, "build_icon.png", "fake_build_timer_second_priority_text",
     [] { return GameFeatureProvince::isActive("BuildQueueIconFeature"_k); }, isSecondBuildLocked, useSecondBuild},
    {FakeCityTimer::RESEARCH, Icons::RESEARCH, "fake_research_timer_first_priority_text", always,
     [] { return kAcademy.lacksFirst(); }, [] { kAcademy.useFirst(); }},
    {FakeCityTimer::RESEARCH, Icons::RESEARCH, "fake_research_timer_second_priority_text",
     [] { return sellsSecondResearch() || kAcademy.allowsSecond(); }, isSecondResearchLocked, useSecondResearch},
    {FakeCityTimer::TRAIN, Icons::TRAIN, "fake_train_timer_first_priority_text", always,
     [] { return kBarracks.lacksFirst(); }, [] { kBarracks.useFirst(); }},
    {FakeCityTimer::TRAIN, Icons::TRAIN, "fake_train_timer_second_priority_text",
     [] { return kBarracks.allowsSecond(); }, [] { return kBarracks.lacksSecond(); }, [] { kBarracks.useSecond(); }},
};

} // namespace

std::span<const FakeCityTimer::Definition> FakeCityTimer::FAKE_TIMER_DATA() {
    return kDefinitions;
}

CityTimerBase::ButtonInfo FakeCityTimer::getButtonInfo() const {
    if (isLocked())
        return {.text = "fake_timer_second_queue_locked", .style = "unlock_gold"};
    return {.text = "fake_timer_second_queue_unlocked", .style = "unlock_button"};
}

CityTimerBase::ClickResult FakeCityTimer::clickHandler(const Ref<rml::Element>&) {
    _definition.on_click();
    // An empty result tells the bar that there is no answer to wait for, so the button isn't held
    // as busy.
    return std::nullopt;
}

} // namespace veldrane
