#pragma once

#include <map>
#include <vector>

namespace veldrane {

/// Where the segments of the start-up bar end, as fractions of it. The game's own start takes the rest.
struct ProgressSegments {
    /// A segment through which the bar moves by itself.
    struct Timed {
        double end;
        double seconds;
    };

    /// Reads the key `ProgressSegments`: `{"Connect": [0.5, 3], "Scan": [0.5, 5], "Sync": 0.7}`.
    static ProgressSegments Configured();

    Timed Connect{0.5, 3};
    Timed Scan{0.5, 5};
    double Sync = 0.7;
};

/// Shares the sync segment out among the content groups, and counts those that are still to come.
class SyncSegments {
public:
    /// The groups that follow the first one. May be called once.
    void addSyncGroups(const std::vector<int>& groups);
    void beginGroup(int group);
    void finishGroup() { --_groupsPending; }
    bool hasPendingGroups() const { return _groupsPending > 0; }

    /// For a new splash that comes up while later groups still load: from now on the whole bar stands for them.
    void initializeProgressSegment();

    /// The place on the bar of the current group's progress.
    double fractionAt(double progress) const { return _start + progress * _length; }

private:
    void setFirstSyncSegment(int group);
    double shareOf(int group) const;

    double _start = 0;
    double _length = 1;
    /// The part of the bar that is kept for the later groups.
    double _groupsLength = 0;
    std::map<int, double> _groupSize;
    double _groupSizeTotal = 0;
    int _groupsPending = 0;
};

} // namespace veldrane
