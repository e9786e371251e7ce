#pragma once

#include "base/Value.h"

namespace veldrane {

/// Shows two tables or objects as one: reads look in the primary and then in the fallback, writes go to the primary.
class MultiTableProxy final : public Object {
public:
    static Ref<MultiTableProxy> create(Value primary, Value fallback) {
        return make<MultiTableProxy>(std::move(primary), std::move(fallback));
    }

    MultiTableProxy(Value primary, Value fallback) : _primary(std::move(primary)), _fallback(std::move(fallback)) {}

    /// The field `__zrobj` is the fallback itself.
    Value getField(Key key) const override {
        if (key == "__zrobj"_k)
            return _fallback;
        const Value own = _primary[key];
        return own.isPresent() ? own : _fallback[key];
    }

    bool setField(Key key, const Value& value) override {
        _primary.set(key, value);
        return true;
    }

private:
    Value _primary;
    Value _fallback;
};

} // namespace veldrane
