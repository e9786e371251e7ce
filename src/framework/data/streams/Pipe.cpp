/*
 * Pushes data down and pulls them up through the same mapping or test. Downstreams are held
 * weakly, since they own their upstreams and a strong link back would form a cycle. Sending works
 * on a snapshot of strong references, so stages may link, unlink or die while a datum is on its
 * way.
 */
#include "framework/data/streams/Pipe.h"

#include <algorithm>

namespace veldrane {

Pipe::Pipe() : Pipe([](const Value& datum) { return datum; }) {}

bool Pipe::link(IPipe& downstream) {
    if (std::ranges::find(_downstreams, &downstream, &Weak<IPipe>::get) == _downstreams.end())
        _downstreams.emplace_back(&downstream);
    downstream._connectUp(*this);
    return true;
}

bool Pipe::unlink(IPipe& downstream) {
    // The downstream may hold the last reference to this pipe, and `_disconnectUp` drops it.
    const Ref<Pipe> alive(this);
    std::erase_if(_downstreams, [&](const Weak<IPipe>& linked) { return linked.get() == &downstream; });
    downstream._disconnectUp(*this);
    return true;
}

void Pipe::disconnectAll() {
    const Ref<Pipe> alive(this);
    for (const Ref<IPipe>& downstream : liveDownstreams())
        unlink(*downstream);
}

void Pipe::add(const Value& datum) {
    if (const Value result = _mapping(datum))
        _add(result);
}

void Pipe::remove(const Value& datum) {
    if (const Value result = _mapping(datum, true))
        _remove(result);
}

void Pipe::pullAll(Receiver receiver) {
    pullUpstreams([&](const Value& datum) {
        if (const Value result = _mapping(datum))
            receiver(result);
    });
}

void Pipe::_add(const Value& datum) {
    const Ref<Pipe> alive(this);
    for (const Ref<IPipe>& downstream : liveDownstreams())
        downstream->add(datum);
}

void Pipe::_remove(const Value& datum) {
    const Ref<Pipe> alive(this);
    for (const Ref<IPipe>& downstream : liveDownstreams())
        downstream->remove(datum);
}

// Dead links are erased first, so each lock below yields a stage.
std::vector<Ref<IPipe>> Pipe::liveDownstreams() {
    std::erase_if(_downstreams, [](const Weak<IPipe>& linked) { return linked.expired(); });
    std::vector<Ref<IPipe>> live;
    for (const Weak<IPipe>& linked : _downstreams)
        live.push_back(linked.lock());
    return live;
}

// With the flag set, a datum that passed earlier and now fails is taken out downstream. The
// removal is also sent for one that never passed, so sinks must accept data they do not hold.
void Filter::add(const Value& datum) {
    if (passes(datum))
        _add(datum);
    else if (_removeOnFilterFail)
        _remove(datum);
}

void Filter::remove(const Value& datum) {
    // The datum may have changed since it was added, so with the flag set its present test result
    // does not decide whether the removal goes on.
    if (_removeOnFilterFail || _test(datum, true))
        _remove(datum);
}

void Filter::pullAll(Receiver receiver) {
    pullUpstreams([&](const Value& datum) {
        if (passes(datum))
            receiver(datum);
    });
}

} // namespace veldrane
