/*
 * Keeps a client, a screen, one document and the root model together for view tests. build opens
 * the markup and creates the model unbound, while show goes on to bind it and run a frame.
 */
#pragma once

#include "framework/ui/views/MVC.h"
#include "framework/ui/views/MVCView.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

/// A document made from markup, with a tree of models to bind to it.
class ViewFixture : public testing::Test {
protected:
    // Leaves the model unbound, so a test can attach listeners before the first bind.
    void build(std::string_view body, const ViewDeclaration& declaration, const Value& values = {}) {
        document = screen.openMarkup(body);
        model = MVCView::Create(declaration, values);
    }
    void show(std::string_view body, const ViewDeclaration& declaration, const Value& values = {}) {
        build(body, declaration, values);
        model->bind(document);
        client.frame();
    }
    ViewModel& child(std::string_view id) const { return model->child(id); }
    // Dereferences the lookup directly, so the id must exist in the open document.
    rml::Element& element(std::string_view id) const { return *screen.find(id); }

    TestClient client;
    // Constructed from client, so it must stay declared after it.
    Screen screen{client};
    Ref<rml::Document> document;
    Ref<ViewModel> model;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

} // namespace veldrane
