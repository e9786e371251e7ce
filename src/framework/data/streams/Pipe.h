#pragma once

#include "framework/data/streams/IPipe.h"

namespace veldrane {

/// Passes on what its mapping makes of each datum. The mapping is asked again on removal, and must then give
/// something that the sink takes for the same entry.
class Pipe : public IPipe {
public:
    /// Passes each datum on as it is.
    Pipe();
    explicit Pipe(Mapping mapping) : _mapping(std::move(mapping)) {}

    bool link(IPipe& downstream) override;
    bool unlink(IPipe& downstream) override;
    void disconnectAll() override;

    void add(const Value& datum) override;
    void remove(const Value& datum) override;
    void pullAll(Receiver receiver) override;

protected:
    /// These two hand a datum to every downstream, unprocessed.
    void _add(const Value& datum);
    void _remove(const Value& datum);

private:
    std::vector<Ref<IPipe>> liveDownstreams();

    Mapping _mapping;
    std::vector<Weak<IPipe>> _downstreams;
};

/// Passes on the data that pass a test.
class Filter : public Pipe {
public:
    /// With `removeOnFilterFail`, a datum that fails is removed downstream, and so is every datum removed.
    explicit Filter(Test test, bool removeOnFilterFail = false)
        : _test(std::move(test)), _removeOnFilterFail(removeOnFilterFail) {}

    void add(const Value& datum) override;
    void remove(const Value& datum) override;
    void pullAll(Receiver receiver) override;

protected:
    bool passes(const Value& datum) const { return _test(datum); }

private:
    Test _test;
    bool _removeOnFilterFail;
};

} // namespace veldrane
