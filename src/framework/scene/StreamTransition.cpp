/*
 * Holds stream objects by key in three tables: _adding while they are stepped in, _added at rest,
 * _removing while they are stepped out. add and remove move a key between them, and onUpdate
 * finishes the transitions and sends the removals downstream.
 */
#include "framework/scene/StreamTransition.h"

#include <algorithm>

namespace veldrane {
namespace {

Value firstWith(Key key, std::initializer_list<const Table*> tables) {
    for (const Table* table : tables) {
        if (const Value* found = table->find(key))
            return *found;
    }
    return {};
}

} // namespace

// The lambda reads _process, which is set up after the base, so the base must not call it while
// being constructed. The group count is a divisor and is kept at 1 or more.
StreamTransition::StreamTransition(Process process, Step transitionIn, Step transitionOut, KeyOf keyOf,
                                   int updateGroupSize)
    : Pipe([this](const Value& datum, bool isRemove) { return _process(datum, {}, isRemove).object; }),
      _process(std::move(process)), _transitionIn(std::move(transitionIn)), _transitionOut(std::move(transitionOut)),
      _keyOf(std::move(keyOf)), _groupCount(std::max(updateGroupSize, 1)) {}

void StreamTransition::add(const Value& datum) {
    const std::string key = _keyOf(datum).toString();
    const auto [object, skipTransition] = _process(datum, firstWith(key, {&_removing, &_adding, &_added}), false);
    if (!object)
        return;
    // Worked out before _removing is cleared. An object that was leaving is stepped in again even
    // with skipTransition, while one already at rest stays so.
    const bool rests = !_removing.has(key) && (skipTransition || _added.has(key));
    _removing.set(key, {});
    (rests ? _added : _adding).set(key, object);
    _add(object);
}

void StreamTransition::remove(const Value& datum) {
    const std::string key = _keyOf(datum).toString();
    const Value object = _process(datum, firstWith(key, {&_removing, &_added, &_adding}), true).object;
    if (!object)
        return;
    _adding.set(key, {});
    _added.set(key, {});
    if (!_removing.has(key))
        _removing.set(key, object);
}

void StreamTransition::onUpdate() {
    const Ref<StreamTransition> alive = this;
    stepGroup(_adding, _transitionIn, [this](Key key, const Value& object) { _added.set(key, object); });
    stepGroup(_removing, _transitionOut, [this](Key, const Value& object) { _remove(object); });
    _updateIndex = (_updateIndex + 1) % _groupCount;
}

void StreamTransition::stepGroup(Table& moving, const Step& step,
                                 FunctionRef<void(Key, const Value&)> onFinished) const {
    const FieldRange fields = moving.fields();
    int position = 0;
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        // With 3 groups and _updateIndex 1, positions 1, 4 and 7 are stepped.
        if (position++ % _groupCount != _updateIndex)
            continue;
        const auto [key, object] = *field;
        // The step may itself lead to the key leaving this table, and then the transition must not
        // be finished.
        if (step(object) || !moving.has(key))
            continue;
        moving.set(key, {});
        onFinished(key, object);
    }
}

} // namespace veldrane
