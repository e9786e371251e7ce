#pragma once

#include "framework/data/streams/Pool.h"

namespace veldrane {

/// Passes a datum while a test on bonuses holds, and tests all data again when that bonus model changes.
class BonusGatePool final : public Pool {
public:
    BonusGatePool(Test test, SyncedClass& bonusModel);

    void add(const Value& datum) override { _updateDownStream(datum); }
    void remove(const Value& datum) override;
    void pullAll(Receiver receiver) override;
    /// Leaves the downstreams connected.
    void shutdown() override { _onBonusChange.disconnect(); }

private:
    struct Known {
        Value datum;
        bool sent = false;
    };

    void _addListener(const Value& datum) override;
    void _removeListener(const Value& datum) override;
    void _updateDownStream(const Value& datum);
    void onBonusChange();
    std::vector<Known>::iterator find(const Value& datum);
    /// Returns the earlier mark.
    bool mark(const Value& datum, bool sent);

    std::vector<Known> _known;
    Connection _onBonusChange;
};

} // namespace veldrane
