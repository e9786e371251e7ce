#pragma once

#include "framework/data/streams/Pipe.h"

namespace veldrane {

/// Parallel branches that act as one stage: what is connected below it hangs from every tail, and what is connected
/// above it feeds every head.
class PipeHub final : public Pipe {
public:
    /// The stages of one branch, from head to tail. The hub connects them.
    using Branch = std::vector<Ref<IPipe>>;

    explicit PipeHub(std::vector<Branch> branches);

    bool link(IPipe& downstream) override;
    bool unlink(IPipe& downstream) override;
    void disconnectAll() override;
    void _connectUp(IPipe& upstream) override;
    void _disconnectUp(IPipe& upstream) override;
    void pullAll(Receiver receiver) override;
    void destroyChainUp() override;

private:
    std::vector<Branch> _branches;
};

} // namespace veldrane
