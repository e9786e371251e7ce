/*
 * Opens markup in a test client, binds it and keeps the document, the binding and the recorded
 * notes at hand for the tests built on it.
 */
#pragma once

#include "framework/data/Watcher.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {

/// Binds markup to a scope that holds the observable table `t` and a function `note`.
struct BoundScreen : testing::Test {
    // Entries called `t` or `note` in the given scope are replaced. The closing frame is needed
    // because a first bind normally runs as a task, not at once.
    void show(std::string_view body, Value scope = Value::map()) {
        scope.set("t", t);
        scope.set("note", scriptFunction([this](const Value& what) { notes.push_back(what.toString()); }));
        document = screen.openMarkup(body);
        binding = make<RMLBinding>(*document);
        binding->bind(document, scope);
        client.frame();
    }

    std::string attribute(std::string_view id, std::string_view name) { return screen.find(id)->GetAttribute(name); }

    // Declared first and so destroyed last, after the client and the bindings whose callbacks
    // write to it.
    std::vector<std::string> notes;
    TestClient client;
    Screen screen{client};
    Ref<Watcher> t = make<Watcher>();
    Ref<UIDocument> document;
    Ref<RMLBinding> binding;
};

} // namespace veldrane
