#pragma once

#include "base/Ref.h"
#include "base/Value.h"
#include "game/tutorial/slices/TriggerCondition.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class TutorialScript;
class TutorialStep;

namespace TutorialSliceVariant {
/// The scenes that a slice's `scene` may name, by position from 1; any other value names the default scene.
inline constexpr std::array<std::string_view, 1> ValidScenes = {"Alliance"};
} // namespace TutorialSliceVariant

/// One short guided sequence as the server sent it: its steps in order, and what starts it outside the first-time
/// queue.
class TutorialSlice final : public Object {
public:
    /// The completion bits are kept per type; types beyond this are refused, so that no record can grow them.
    static constexpr int kMaxSliceType = 65535;

    struct BuildingTrigger {
        std::string uid;
        int level = 0;
    };

    explicit TutorialSlice(const Value& record);

    const Value& record() const { return _record; }
    std::optional<double> slice_id() const { return _record["slice_id"_k].optionalNumber(); }
    /// Absent when the record gave none, or one outside 0 to `kMaxSliceType`.
    std::optional<int> slice_type() const { return _sliceType; }
    std::string name() const;
    const std::string& scene_name() const { return _sceneName; }
    int numSteps() const { return _record["numSteps"_k].integer(); }
    bool skippable() const { return _record["skippable"_k].truthy(); }
    bool repeatable() const { return _record["repeatable"_k].truthy(); }
    bool loopable() const { return _record["loopable"_k].number() == 1; }
    bool isFte() const { return _record["is_fte"_k].number() > 0; }
    std::optional<double> next_slice_id() const { return _record["next_slice_id"_k].optionalNumber(); }
    std::optional<double> complete_on_step() const { return _record["complete_on_step"_k].optionalNumber(); }
    Value highlight() const { return _record["highlight"_k]; }
    bool hasHighlightTable() const;

    const std::string& rml() const { return _rml; }
    const std::string& lua() const { return _lua; }
    const std::string& click() const { return _click; }
    const std::optional<BuildingTrigger>& buildingTrigger() const { return _buildingTrigger; }

    bool isRmlSlice() const { return !_rml.empty(); }
    bool isLuaSlice() const { return !_lua.empty() && _rml.empty(); }
    bool isClickTriggered() const { return !_click.empty(); }
    bool isBuildingLevelTriggered() const { return _buildingTrigger && _click.empty(); }
    bool isContextual() const {
        return isRmlSlice() || isLuaSlice() || isClickTriggered() || isBuildingLevelTriggered();
    }
    /// First-time, click and building-level slices run in their own scene, over a cleared screen.
    bool isForceCityScene() const { return !isRmlSlice() && !isLuaSlice(); }

    const std::vector<Ref<TutorialStep>>& steps() const { return _steps; }
    /// By position from 1; null outside the steps.
    Ref<TutorialStep> stepAt(int position) const;

    void setDynamicData(std::optional<std::string> uid, std::optional<int> slot) {
        dynamicUID = std::move(uid);
        dynamicSlot = slot;
    }
    void clearDynamicData() { setDynamicData(std::nullopt, std::nullopt); }

    /// The possession requirements first, then the condition.
    bool meetsTriggerConditions(const TriggerCondition::Environment& environment) const;
    bool checkLuaCondition(const TriggerCondition::Environment& environment) const;

    std::optional<std::string> dynamicUID;
    std::optional<int> dynamicSlot;
    /// Set on a slice that a developer started directly.
    bool forced = false;
    /// The scripted sequence that runs for the slice, so that the tutorial can stop it.
    Weak<TutorialScript> scriptInst;

private:
    bool meetsPossession() const;

    Value _record;
    std::optional<int> _sliceType;
    std::string _sceneName;
    std::string _rml;
    std::string _lua;
    std::string _click;
    std::optional<BuildingTrigger> _buildingTrigger;
    Value _uids;
    /// Parsed once; the results are never kept.
    mutable TriggerCondition::Parsed _condition;
    mutable bool _conditionParsed = false;
    std::vector<Ref<TutorialStep>> _steps;
};

} // namespace veldrane
