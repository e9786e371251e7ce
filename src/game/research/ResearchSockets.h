#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A kind of gem socket; research levels name the kinds that they open.
class SocketType final : public StaticRecord<SocketType> {
public:
    double priority() const { return number("priority"_k); }
    /// By priority, ties by id.
    static void Sort(std::vector<const SocketType*>& types);
};

/// A kind of socket value; the player's points are counted by it.
class ResearchSocketValue final : public StaticRecord<ResearchSocketValue> {
public:
    /// By id.
    static std::vector<const ResearchSocketValue*> GetAllOrdered();
    /// By socket value id.
    static std::map<int, double> GetAllPoints();
    double getPoints() const;
};

/// A reward that the server turns on for the player; its benefits count while it is on.
class ResearchSocketRewards final : public StaticRecord<ResearchSocketRewards> {
public:
    struct Ordered {
        std::vector<const ResearchSocketRewards*> active;
        std::vector<const ResearchSocketRewards*> inactive;
    };

    /// Each by priority, ties by id.
    static Ordered GetAllOrdered();
    static CountMap GetAllActiveBenefits();

    double priority() const { return number("priority"_k); }
    bool isActive() const;
};

/// What sits in one socket of one research, keyed by research id and socket type id.
class EmpireResearchSocket final : public SyncedRecord<EmpireResearchSocket> {
public:
    int socket_item_id() const { return integer("socket_item_id"_k); }
};

/// The player's points of one socket value in one research category, keyed by category id and socket value id.
class EmpireResearchSocketCategory final : public SyncedRecord<EmpireResearchSocketCategory> {
public:
    /// Over every research category.
    static double GetPoints(int socketValueId);
    /// By category id, then socket value id; 0 where there is no record.
    static std::map<int, std::map<int, double>> GetPointsPerResearchCategory();

    double points() const { return number("points"_k); }
};

/// A socket reward that is on; keyed by the reward's id.
class EmpireResearchSocketRewards final : public SyncedRecord<EmpireResearchSocketRewards> {};

} // namespace veldrane
