#pragma once

#include "base/Value.h"

namespace veldrane {

/// The names that an expression can see: the fields of a table or object, and then those of the parent scope.
class Scope final : public Object {
public:
    /// The names are shared, not copied.
    explicit Scope(Value names, Ref<Scope> parent = {}) : _names(std::move(names)), _parent(std::move(parent)) {}

    const Ref<Scope>& parent() const { return _parent; }

    Value getField(Key name) const override;
    bool setField(Key name, const Value& value) override;

private:
    Value _names;
    Ref<Scope> _parent;
};

} // namespace veldrane
