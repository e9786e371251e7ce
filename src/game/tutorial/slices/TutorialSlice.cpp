/*
 * Builds a tutorial slice from one data record and decides whether it may trigger. The constructor
 * reads the type, scene, trigger and steps once and sorts the steps, so later lookups work on
 * settled fields. The trigger check joins possession counts with the condition text, which is
 * parsed at its first use and kept with the slice for later checks.
 */
#include "game/tutorial/slices/TutorialSlice.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/StaticData.h"
#include "framework/scene/SceneManager.h"
#include "game/tutorial/slices/TutorialStep.h"

namespace veldrane {
namespace {

std::string sceneOf(const Value& scene) {
    const auto& valid = TutorialSliceVariant::ValidScenes;
    // A scene is named by its whole number only: numeric text or a fraction names none.
    const std::int64_t position = scene.exactInteger64().value_or(0);
    if (position >= 1 && position <= static_cast<std::int64_t>(valid.size()))
        return std::string(valid[static_cast<std::size_t>(position - 1)]);
    return SceneManager::GetDefaultSceneName().value_or("");
}

std::string cleaned(const Value& text) {
    return std::string(strings::trim(text.text()));
}

} // namespace

TutorialSlice::TutorialSlice(const Value& record) : _record(record) {
    // A type outside 0 to kMaxSliceType, or one that is no integer, leaves the slice without a
    // type and logs a warning; a record with no type at all does so silently.
    if (const std::optional<int> type = record["slice_type"_k].optionalInteger();
        type && *type >= 0 && *type <= kMaxSliceType)
        _sliceType = type;
    else if (record["slice_type"_k].isPresent())
        log::warning("TUTORIAL: slice %s has a type out of range: %s", name(), record["slice_type"_k].toString());
    _sceneName = sceneOf(record["scene"_k]);
    if (const Value trigger = record["trigger"_k]; trigger.isTable()) {
        _rml = cleaned(trigger["rml"_k]);
        _lua = cleaned(trigger["lua"_k]);
        _click = cleaned(trigger["click"_k]);
        if (const Value building = trigger["building_level"_k]; building.isTable() && !building.empty())
            _buildingTrigger = BuildingTrigger{building["uid"_k].text(), building["level"_k].integer()};
        _uids = trigger["uids"_k];
    }
    if (const Value steps = record["steps"_k]; steps.isTable()) {
        // Steps may come as list items or under keys, and both are gathered. Their order here
        // matters only between equal step numbers, which the stable sort keeps as read.
        for (const Value& step : steps.items())
            _steps.push_back(make<TutorialStep>(step));
        for (const auto& [key, step] : steps.fields())
            _steps.push_back(make<TutorialStep>(step));
    }
    stableSort(_steps, [](const Ref<TutorialStep>& left, const Ref<TutorialStep>& right) {
        return left->step_num() < right->step_num();
    });
}

std::string TutorialSlice::name() const {
    return std::string(strings::trim(_record["name"_k].text()));
}

bool TutorialSlice::hasHighlightTable() const {
    const Value table = highlight();
    return table.isTable() && !table.empty();
}

Ref<TutorialStep> TutorialSlice::stepAt(int position) const {
    // Positions count from 1 in sorted order: 1 is the first step, and 0 or anything past the end
    // gives null.
    if (position < 1 || position > static_cast<int>(_steps.size()))
        return nullptr;
    return _steps[static_cast<std::size_t>(position - 1)];
}

bool TutorialSlice::meetsPossession() const {
    if (!_uids.isTable())
        return true;
    CountMap needed;
    CountMap absent;
    for (const auto& [uid, count] : _uids.fields()) {
        // A count of zero means the thing must not be held. It is entered as 1 so that RequireAll
        // asks about having one, and that answer is negated below. With {a: 3, b: 0}, a must be
        // held three times and b not at all.
        if (count.number() == 0)
            absent[std::string(uid)] = 1;
        else
            needed[std::string(uid)] = count.number();
    }
    if (!needed.empty() && !StaticData::RequireAll(needed))
        return false;
    return absent.empty() || !StaticData::RequireAll(absent);
}

bool TutorialSlice::meetsTriggerConditions(const TriggerCondition::Environment& environment) const {
    // Possession is checked first, so a slice that fails it neither runs its condition nor logs an
    // error about it.
    return meetsPossession() && checkLuaCondition(environment);
}

bool TutorialSlice::checkLuaCondition(const TriggerCondition::Environment& environment) const {
    if (_lua.empty())
        return true;
    // The flag is separate from the tree because a failed parse also leaves the tree null. A bad
    // text is thus parsed once, though its error is logged at each check.
    if (!_conditionParsed) {
        _condition = TriggerCondition::Parse(_lua);
        _conditionParsed = true;
    }
    if (!_condition) {
        log::error("TUTORIAL ERROR: unable to load lua trigger %s", _lua);
        return false;
    }
    const std::optional<Value> result = TriggerCondition::Evaluate(*_condition, environment);
    // No result means the evaluation failed, which is logged; a condition that is merely false
    // returns false quietly below.
    if (!result) {
        log::error("TUTORIAL ERROR: invalide lua slice (type: %d) with lua trigger %s", _sliceType.value_or(-1), _lua);
        return false;
    }
    return TriggerCondition::Holds(*result);
}

} // namespace veldrane
