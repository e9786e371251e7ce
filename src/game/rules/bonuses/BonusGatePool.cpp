/*
 * Forwards data downstream while the test passes, and remembers in _known what was last sent.
 * Additions and bonus changes both go through _updateDownStream, which tests the datum, swaps the
 * mark and sends an add or remove when the two differ.
 */
#include "game/rules/bonuses/BonusGatePool.h"

#include "base/Log.h"

#include <algorithm>

namespace veldrane {

BonusGatePool::BonusGatePool(Test test, SyncedClass& bonusModel)
    : Pool(std::move(test)), _onBonusChange(bonusModel._addClassListener(guard([this] { onBonusChange(); }))) {}

void BonusGatePool::remove(const Value& datum) {
    if (passes(datum))
        _remove(datum);
    // Forgetting the datum keeps a later bonus change from sending it again.
    if (const auto known = find(datum); known != _known.end())
        _known.erase(known);
}

void BonusGatePool::pullAll(Receiver receiver) {
    pullUpstreams([&](const Value& datum) {
        const bool accepted = passes(datum);
        // Rejected data is marked too, so that a later bonus change can add it once the test
        // passes.
        mark(datum, accepted);
        if (accepted)
            receiver(datum);
    });
}

void BonusGatePool::_addListener(const Value&) {
    log::error("No IMPL.");
}

void BonusGatePool::_removeListener(const Value&) {
    log::error("No IMPL.");
}

void BonusGatePool::_updateDownStream(const Value& datum) {
    const bool accepted = passes(datum);
    if (mark(datum, accepted) == accepted)
        return;
    if (accepted)
        _add(datum);
    else
        _remove(datum);
}

void BonusGatePool::onBonusChange() {
    // A copy, since a downstream may add or remove data.
    for (const Known& known : std::vector(_known)) {
        // An earlier round of this loop may have removed the datum; updating it anyway would
        // record it again.
        if (find(known.datum) != _known.end())
            _updateDownStream(known.datum);
    }
}

std::vector<BonusGatePool::Known>::iterator BonusGatePool::find(const Value& datum) {
    return std::find_if(_known.begin(), _known.end(), [&](const Known& known) { return known.datum == datum; });
}

bool BonusGatePool::mark(const Value& datum, bool sent) {
    if (const auto known = find(datum); known != _known.end())
        return std::exchange(known->sent, sent);
    _known.push_back({datum, sent});
    // A new datum counts as not sent, so one that fails the test is recorded without any
    // downstream call.
    return false;
}

} // namespace veldrane
