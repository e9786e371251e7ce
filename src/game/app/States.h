#pragma once

#include "base/Runtime.h"
#include "framework/data/Watcher.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

/// Flags and counters that models write and screens listen to. Any key may be used; none is saved.
class States final : public Watcher, public Singleton<States> {
public:
    States();

    /// Gives the key that value at the server time `when`, or now if that has passed. A key's newest prediction wins.
    void predict(double when, Key key, Value value);

private:
    std::map<std::string, ScopedTimer> _predictions;
};

} // namespace veldrane
