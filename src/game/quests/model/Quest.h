#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// The fields that story and timed quest definitions share.
class QuestDefinition : public StaticData {
public:
    std::string name() const { return text("name"_k); }
    std::string category() const { return text("category"_k); }
    std::string task() const { return text("task"_k); }
    double duration() const { return number("duration"_k); }
    /// A lower number comes first.
    double priority() const { return number("priority"_k); }
    double power() const { return number("power"_k); }
    CountMap reward() const { return counts("reward"_k); }
    std::string questType() const { return text("quest_type"_k); }
    std::string image() const { return text("image"_k); }
    std::string description() const { return text("description"_k); }
    std::string longDesc() const { return text("long_desc"_k); }
    /// By building uid the level asked for, or by "count_" and a building uid how many.
    CountMap recommendedBuildings() const { return counts("recommended_buildings"_k); }
    CountMap requirements() const { return counts("requirements"_k); }
};

/// A story quest, which leads the player through the game.
class Quest final : public StaticRecord<Quest, QuestDefinition> {
public:
    Value accessKey() const { return field("access_key"_k); }
    Value accessKeyParams() const { return field("access_key_params"_k); }

    /// All definitions by priority, and those of one category; sorted once a session.
    static const std::vector<const Quest*>& ByPriority();
    static const std::vector<const Quest*>& ByPriority(std::string_view category);
};

/// A quest that is handed out in periods: daily, alliance or VIP.
class TimedQuest final : public StaticRecord<TimedQuest, QuestDefinition> {};

/// How rich a timed quest is, from 1 to 6.
class QuestQuality final : public StaticRecord<QuestQuality> {
public:
    int quality() const { return integer("quality"_k); }
    /// The factor of the reward amounts.
    double resource() const { return number("resource"_k, 1); }
};

} // namespace veldrane
