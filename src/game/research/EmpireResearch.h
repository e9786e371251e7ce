#pragma once

#include "framework/data/SyncedData.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/research/Research.h"

#include <map>

namespace veldrane {

class EmpireResearchSocket;

/// How far the player has come with one research, keyed by its id.
///
/// While a level runs `level` is the level being researched, and `starts` and `ends` are set. At `ends` the record is
/// predicted complete with a toast; the server's update that then clears `ends` shows the level's reward, once.
class EmpireResearch final : public SyncedRecord<EmpireResearch>, public ModelOwner {
public:
    static constexpr std::string_view SyncServerName = "EmpireResearch";

    /// The completed level of a research by id or uid: one less while a level runs; 0 without a record.
    static int GetLevel(std::string_view researchIdOrUid);
    /// Those whose end lay ahead at their last update, in no fixed order.
    static std::vector<Ref<EmpireResearch>> GetActive();
    /// How many stand at their revealed maximum or above.
    static int NumMastered();
    /// The chest of the level's rewards, with its other items; nothing without a chest.
    static void DisplayLevelupReward(const Fields& levelRow);
    /// The item types that may speed it up; the three defaults without a research or a list of its own.
    static std::vector<std::string> getSpeedupTypes(std::optional<int> researchId = {});
    static bool CanUseDefaultSpeedup(std::optional<int> researchId = {});

    int research_id() const { return keyInteger(0); }
    /// Null when the sheet lacks it.
    const Research* research() const { return Research::Get(research_id()); }
    /// While a level is being researched, that level.
    int level() const { return integer("level"_k); }
    std::optional<double> starts() const { return optionalNumber("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    double start_time() const { return number("start_time"_k); }
    double completion_time() const { return number("completion_time"_k); }
    int city() const { return integer("city"_k); }
    /// The row of `level`; one that does not exist() without it.
    const Fields& definition() const { return _definition; }
    /// Empty without a row.
    const std::string& uid() const { return _uid; }

    int getMaxUnlockedLevel() const { return ends() ? level() - 1 : level(); }
    bool isActive() const;
    double getPower() const;
    /// Those of the level being researched, or of the next.
    std::vector<std::string> getItemSpeedupTiers() const;
    std::optional<std::string> getMaxSpeedupTier() const;
    std::optional<std::string> getCategory() const;
    bool isDungeonMastery() const;
    bool isModelOwner(std::string_view modelKey) const override {
        return KeyNames(modelKey, SyncServerName, std::to_string(research_id()));
    }
    /// By socket type id; null for an empty socket.
    std::map<int, Ref<EmpireResearchSocket>> getAvailableEmpireResearchSockets() const;

    /// Also `definition` and `uid`.
    Value getField(Key key) const override;

private:
    bool _update(const Delta& what) override;
    void _onPrediction() override;
    void _delete() override;

    bool completes(const Delta& what) const;
    void removeHeldModels() const;

    Fields _definition;
    std::string _uid;
    /// The end time of the last server update, which a prediction does not change.
    std::optional<double> _syncedEnds;
    /// The last level whose reward was shown.
    int _rewardedLevel = 0;
};

} // namespace veldrane
