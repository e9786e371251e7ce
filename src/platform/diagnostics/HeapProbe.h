#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane::platform {

/// Megabytes.
struct MemoryByCategory {
    double staticData = 0;
    double audio = 0;
    double script = 0;
    double graphics = 0;
    double engine = 0;
    double assets = 0;
    double os = 0;

    double total() const { return staticData + audio + script + graphics + engine + assets + os; }
};

struct TaggedMemory {
    MemoryByCategory process;
    MemoryByCategory ui;
};

/// Measures the heap, and follows objects that ought to be freed.
///
/// Objects are freed by their counts, so all that is left to collect is the probe's own entries. It sweeps them at the
/// end of the frame; one pass over all is a cycle, and cycles lie up to a second apart.
class HeapProbe : public Singleton<HeapProbe> {
public:
    HeapProbe();
    virtual ~HeapProbe() = default;

    virtual double getAllocatedKilobytes() const;
    /// Nothing with the system's allocator, which does not tag what it hands out.
    virtual std::optional<TaggedMemory> getTaggedMemory() const { return {}; }
    virtual bool didFinishCycle() const { return _finishedCycle; }

    void noteUnloadedDocument(std::string name, const Object& document);
    /// One name for each instance that is still allocated.
    std::vector<std::string> getUnloadedDocuments() const { return survivors(true); }
    /// Returns a number that tells trackers of the same name apart.
    int track(std::string name, const Object& object);
    std::vector<std::string> getTrackedSurvivors() const { return survivors(false); }
    struct TrackedObject {
        std::string name;
        Ref<const Object> object;
    };
    /// The tracked objects that are still allocated, by the names they were tracked under.
    std::vector<TrackedObject> getTrackedObjects() const;

    bool collecting = true;
    /// From 0 to 1: the share by which the pause between two cycles is cut.
    double timeModifier = 0;
    /// The share of a frame's leftover time that the sweep may take.
    double timeScale = 0.25;

private:
    struct Entry {
        std::string name;
        Weak<const Object> object;
        bool isDocument = false;
    };

    std::vector<std::string> survivors(bool documents) const;
    void step();

    std::vector<Entry> _entries;
    std::size_t _cursor = 0;
    double _lastCycleEnd;
    int _lastTrackerId = 0;
    bool _finishedCycle = false;
    Connection _frame;
};

} // namespace veldrane::platform
