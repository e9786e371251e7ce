/*
 * Holds the owning links from each stage to those above it, and follows them to pull data or tear
 * a chain down.
 */
#include "framework/data/streams/IPipe.h"

#include "framework/data/streams/Pipe.h"

#include <algorithm>

namespace veldrane {

Ref<Filter> IPipe::filter(Test test, bool removeOnFilterFail) {
    return connect(make<Filter>(std::move(test), removeOnFilterFail));
}

Ref<Pipe> IPipe::map(Mapping mapping) {
    return connect(make<Pipe>(std::move(mapping)));
}

void IPipe::_connectUp(IPipe& upstream) {
    if (std::find(_upstreams.begin(), _upstreams.end(), &upstream) == _upstreams.end())
        _upstreams.emplace_back(&upstream);
}

void IPipe::_disconnectUp(IPipe& upstream) {
    std::erase(_upstreams, &upstream);
}

// Emptying the list first means a stage reached by two paths passes the call up once. `alive`
// matters because shutting down can make the owning downstreams let go.
void IPipe::destroyChainUp() {
    const Ref<IPipe> alive(this);
    shutdown();
    for (const Ref<IPipe>& upstream : std::exchange(_upstreams, {}))
        upstream->destroyChainUp();
}

void IPipe::pullUpstreams(Receiver receiver) {
    const Ref<IPipe> alive(this);
    for (const Ref<IPipe>& upstream : std::vector(_upstreams))
        upstream->pullAll(receiver);
}

} // namespace veldrane
