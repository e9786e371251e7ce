#pragma once

#include "base/Runtime.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"

namespace veldrane {

/// The names that the inline handlers and bindings of every document can reach, after those of their own scopes.
class GlobalFunctions final : public Singleton<GlobalFunctions> {
public:
    /// `GlobalFunctions::Register("pushDocument", [](std::string name) { ... })`. A table of functions, or any other
    /// value, will do as well. Registering a name again replaces it.
    template <class T> static void Register(Key name, T content) {
        GetInstance()._all.set(name, scriptValue(std::move(content)));
    }

    /// The same for a function that downloaded markup may call too, with any arguments that it likes.
    template <class F> static void RegisterForDownloads(Key name, F function) {
        Register(name, std::move(function));
        GetInstance()._allowList.set(name, GetInstance()._all[name]);
    }

    const Value& all() const { return _all; }
    const Value& allowList() const { return _allowList; }

private:
    Value _all = Value::map();
    Value _allowList = Value::map();
};

} // namespace veldrane
