/*
 * Computes where a content group's progress lies on the start-up bar. The first beginGroup cuts
 * its piece out of the sync segment and reserves the rest; addSyncGroups then supplies the sizes
 * by which later beginGroup calls divide that rest. An empty size table is what marks a group as
 * the first, so addSyncGroups must come after the first beginGroup.
 */
#include "framework/startup/splash/SyncSegments.h"

#include "base/Log.h"
#include "framework/engine/ZRConfig.h"
#include "platform/content/ContentEngine.h"

#include <iterator>

namespace veldrane {

using platform::ContentEngine;

namespace {

// An entry may lack either number; each falls back by itself.
ProgressSegments::Timed readTimed(const Value& entry, ProgressSegments::Timed fallback) {
    return {entry.at(0).number(fallback.end), entry.at(1).number(fallback.seconds)};
}

double totalSizeOf(int group) {
    return static_cast<double>(ContentEngine::GetInstance().getGroupTotalSize(group));
}

} // namespace

ProgressSegments ProgressSegments::Configured() {
    const Value table = ZRConfig::get("ProgressSegments"_k);
    const ProgressSegments defaults;
    return {.Connect = readTimed(table["Connect"_k], defaults.Connect),
            .Scan = readTimed(table["Scan"_k], defaults.Scan),
            .Sync = table["Sync"_k].number(defaults.Sync)};
}

void SyncSegments::addSyncGroups(const std::vector<int>& groups) {
    if (!_groupSize.empty())
        return log::error("API ERROR: ContentLoader:addGroups can only be called ONCE");
    for (const int group : groups)
        _groupSizeTotal += _groupSize[group] = totalSizeOf(group);
    _groupsPending += static_cast<int>(groups.size());
}

void SyncSegments::beginGroup(int group) {
    if (_groupSize.empty())
        return setFirstSyncSegment(group);
    _start += _length;
    _length = _groupsLength * shareOf(group);
}

void SyncSegments::setFirstSyncSegment(int group) {
    const double size = totalSizeOf(group);
    const auto required = static_cast<double>(ContentEngine::GetInstance().getRequiredSpaceForDownload());
    // With the default segments, a first group of 60 bytes out of 100 required gets 0.6 of the 0.2
    // between 0.5 and 0.7: it starts at 0.5, is 0.12 long and leaves 0.08 for the others. Unless
    // skipping is on, it takes the whole 0.2.
    const double share = ZRConfig::isOn("skippable_content_loader"_k) && size < required ? size / required : 1;

    const ProgressSegments segments = ProgressSegments::Configured();
    const double syncLength = segments.Sync - segments.Scan.end;
    _groupsPending = 1;
    _start = segments.Scan.end;
    _length = syncLength * share;
    _groupsLength = syncLength - _length;
}

// Walks the groups by ascending number and takes the finished ones to be the first of them. With
// sizes 10, 30 and 60 and two pending, the current group starts at 0.1 and is 0.3 long.
void SyncSegments::initializeProgressSegment() {
    if (_groupSizeTotal <= 0)
        return;
    auto group = _groupSize.begin();
    _start = 0;
    for (auto done = std::ssize(_groupSize) - _groupsPending; done > 0 && group != _groupSize.end(); --done)
        _start += shareOf(group++->first);
    _length = group == _groupSize.end() ? 0 : shareOf(group->first);
    _groupsLength = 1;
}

double SyncSegments::shareOf(int group) const {
    const auto found = _groupSize.find(group);
    return found == _groupSize.end() || _groupSizeTotal <= 0 ? 0 : found->second / _groupSizeTotal;
}

} // namespace veldrane
