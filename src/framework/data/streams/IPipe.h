#pragma once

#include "base/FunctionRef.h"
#include "base/Value.h"

namespace veldrane {

class Filter;
class Pipe;

/// A stage's function of a datum. It may take a second parameter, which is true when the datum is being removed.
template <class Result> class StageFunction {
public:
    template <class F>
        requires std::is_invocable_v<F&, const Value&, bool>
    StageFunction(F function) : _call(std::move(function)) {}
    template <class F>
        requires(!std::is_invocable_v<F&, const Value&, bool> && std::is_invocable_v<F&, const Value&>)
    StageFunction(F function)
        : _call([function = std::move(function)](const Value& datum, bool) mutable { return function(datum); }) {}

    Result operator()(const Value& datum, bool isRemove = false) const { return _call(datum, isRemove); }

private:
    std::function<Result(const Value&, bool)> _call;
};

/// One stage of a data stream. A stage owns those above it, so keeping the sink keeps the chain.
class IPipe : public Object {
public:
    using Receiver = FunctionRef<void(const Value&)>;
    /// An absent or false result drops the datum.
    using Mapping = StageFunction<Value>;
    using Test = StageFunction<bool>;

    /// Returns the downstream, so that a chain reads from left to right. Sends nothing.
    template <class Stage> Ref<Stage> connect(Ref<Stage> downstream) {
        return link(*downstream) ? downstream : nullptr;
    }
    template <class Stage> Ref<Stage> disconnect(Ref<Stage> downstream) {
        return unlink(*downstream) ? downstream : nullptr;
    }
    /// These two make a stage and connect it.
    Ref<Filter> filter(Test test, bool removeOnFilterFail = false);
    Ref<Pipe> map(Mapping mapping);

    /// The work of connect() and disconnect(). False from a stage that takes no downstream.
    virtual bool link(IPipe& downstream) = 0;
    virtual bool unlink(IPipe& downstream) = 0;
    virtual void disconnectAll() = 0;
    virtual void _connectUp(IPipe& upstream);
    virtual void _disconnectUp(IPipe& upstream);

    /// A datum is new or has changed.
    virtual void add(const Value& datum) = 0;
    virtual void remove(const Value& datum) = 0;
    /// Hands over what this stage would pass on of everything that the sources hold now.
    virtual void pullAll(Receiver receiver) = 0;

    /// Stops listening. Safe to repeat.
    virtual void shutdown() {}
    /// Shuts this stage and everything above it down.
    virtual void destroyChainUp();

protected:
    void pullUpstreams(Receiver receiver);

private:
    std::vector<Ref<IPipe>> _upstreams;
};

} // namespace veldrane
