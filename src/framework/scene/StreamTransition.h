#pragma once

#include "framework/data/streams/Pipe.h"

namespace veldrane {

/// Animates objects as they enter and leave a stream. An added object goes downstream at once and is then stepped in;
/// a removed one stays there until it has been stepped out. Only a key sink should follow it.
class StreamTransition final : public Pipe {
public:
    struct Processed {
        /// Absent drops the datum.
        Value object;
        /// An added object is at rest at once.
        bool skipTransition = false;
    };

    /// `existing` is the object last made for the datum's key, which may be updated and returned.
    using Process = std::function<Processed(const Value& datum, const Value& existing, bool isRemove)>;
    /// Takes one step, and answers whether the transition goes on.
    using Step = std::function<bool(const Value& object)>;
    using KeyOf = std::function<Value(const Value& datum)>;

    /// Each update steps one in `updateGroupSize` of the moving objects.
    StreamTransition(Process process, Step transitionIn, Step transitionOut, KeyOf keyOf, int updateGroupSize);

    void add(const Value& datum) override;
    void remove(const Value& datum) override;
    /// The owner calls it once a frame.
    void onUpdate();

private:
    void stepGroup(Table& moving, const Step& step, FunctionRef<void(Key, const Value&)> onFinished) const;

    Process _process;
    Step _transitionIn;
    Step _transitionOut;
    KeyOf _keyOf;
    int _groupCount;
    int _updateIndex = 0;
    Table _adding;
    Table _added;
    Table _removing;
};

} // namespace veldrane
