/*
 * Builds the chains of scopes that decide which names markup can reach. The first scope that has a
 * name wins, so the nesting sets the precedence: the comparisons hide a document's own `lt`, and
 * the document's names hide the global functions.
 */
#include "framework/ui/documents/scripts/DocumentScopes.h"

#include "framework/ui/documents/expressions/Members.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"

namespace veldrane {

namespace {

constexpr Key kCloseDocument = "closeDocument"_k;

// The expression syntax has no `<` or `>`, so markup writes `lt(a, b)` instead.
struct Comparisons {
    Value functions{
        {"lt", Value::function([](Arguments a) { return compareValues(a[0], a[1]) < 0; })},
        {"gt", Value::function([](Arguments a) { return compareValues(a[0], a[1]) > 0; })},
        {"le", Value::function([](Arguments a) { return compareValues(a[0], a[1]) <= 0; })},
        {"ge", Value::function([](Arguments a) { return compareValues(a[0], a[1]) >= 0; })},
        {"eq", Value::function([](Arguments a) { return a[0] == a[1]; })},
    };
};

Value closerOf(UIDocument& document) {
    return Value::function(document.guard([&document] { document.Close(); }));
}

// Answers at the time of each lookup, so names that the document publishes later are found too.
// Once the document is gone every name is absent, and the lookup goes on to the parent scope.
class DocumentNames final : public Object {
public:
    explicit DocumentNames(UIDocument& document) : _document(&document) {}

    Value getField(Key name) const override {
        const Ref<UIDocument> document = _document.lock();
        if (!document)
            return {};
        // Comes first, so a document can publish its own `data` or `closeDocument` in place of the
        // ones below.
        if (Value published = document->GetScope()[name]; published.isPresent())
            return published;
        if (name == "document"_k)
            return document;
        if (name == "data"_k)
            return document->GetData();
        return name == kCloseDocument ? closerOf(*document) : Value();
    }

private:
    Weak<UIDocument> _document;
};

} // namespace

Ref<Scope> baseScope(UIDocument& document) {
    const auto globals = make<Scope>(GlobalFunctions::GetInstance().all());
    return make<Scope>(Runtime::get<Comparisons>().functions, make<Scope>(make<DocumentNames>(document), globals));
}

Ref<Scope> restrictedScope(UIDocument& document) {
    const auto allowed = make<Scope>(GlobalFunctions::GetInstance().allowList());
    // `closeDocument` is added by itself, because `DocumentNames` would also expose `document`,
    // `data` and everything that the document publishes.
    return make<Scope>(Value{{kCloseDocument, closerOf(document)}}, allowed);
}

Ref<Scope> eventScope(const Ref<rml::Element>& element, rml::Event& event, Ref<Scope> parent) {
    return make<Scope>(Value{{"elem", element}, {"event", &event}}, std::move(parent));
}

} // namespace veldrane
