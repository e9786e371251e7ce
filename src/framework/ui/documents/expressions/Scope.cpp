/*
 * Finds a name by walking from the innermost scope outwards, while a write changes the innermost
 * names alone and leaves every parent as it is.
 */
#include "framework/ui/documents/expressions/Scope.h"

namespace veldrane {

Value Scope::getField(Key name) const {
    for (const Scope* scope = this; scope; scope = scope->_parent.get()) {
        if (Value found = scope->_names[name]; found.isPresent())
            return found;
    }
    return {};
}

bool Scope::setField(Key name, const Value& value) {
    if (_names.isAbsent())
        _names = Value::map();
    return _names.object() && _names.object()->setField(name, value);
}

} // namespace veldrane
