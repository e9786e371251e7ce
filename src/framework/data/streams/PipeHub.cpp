/*
 * Wires several branches between the same neighbours and then stays out of the flow. Upstreams are
 * linked to the heads and downstreams to the tails, so data pass through the branches without the
 * hub's own mapping.
 */
#include "framework/data/streams/PipeHub.h"

namespace veldrane {

PipeHub::PipeHub(std::vector<Branch> branches) : _branches(std::move(branches)) {
    // The other methods take the front and back of each branch, which an empty one lacks.
    std::erase_if(_branches, [](const Branch& branch) { return branch.empty(); });
    for (const Branch& branch : _branches) {
        for (std::size_t i = 1; i < branch.size(); ++i)
            branch[i - 1]->connect(branch[i]);
    }
}

bool PipeHub::link(IPipe& downstream) {
    for (const Branch& branch : _branches)
        branch.back()->link(downstream);
    return true;
}

bool PipeHub::unlink(IPipe& downstream) {
    for (const Branch& branch : _branches)
        branch.back()->unlink(downstream);
    return true;
}

void PipeHub::disconnectAll() {
    for (const Branch& branch : _branches)
        branch.back()->disconnectAll();
}

void PipeHub::_connectUp(IPipe& upstream) {
    for (const Branch& branch : _branches)
        upstream.connect(branch.front());
}

void PipeHub::_disconnectUp(IPipe& upstream) {
    for (const Branch& branch : _branches)
        upstream.disconnect(branch.front());
}

// Each tail is pulled separately, so a datum that passes two branches is received twice.
void PipeHub::pullAll(Receiver receiver) {
    for (const Branch& branch : _branches)
        branch.back()->pullAll(receiver);
}

// The hub records no upstreams of its own, so the walk has to start from the tails.
void PipeHub::destroyChainUp() {
    for (const Branch& branch : _branches)
        branch.back()->destroyChainUp();
}

} // namespace veldrane
