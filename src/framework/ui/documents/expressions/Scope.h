#pragma once

#include "base/Value.h"

namespace veldrane {

namespace rml {
class Document;
}

/// The names that an expression can see: the fields of a table or object, and then those of the parent scope.
class Scope final : public Object {
public:
    /// The names are shared, not copied.
    explicit Scope(Value names, Ref<Scope> parent = {}) : _names(std::move(names)), _parent(std::move(parent)) {}

    /// `lt`, `gt`, `le`, `ge` and `eq`; then the document's scope; then `document`, `data` and `closeDocument`; then
    /// the global functions.
    static Ref<Scope> ForDocument(rml::Document& document);
    /// Only `closeDocument` and the global functions that are registered for downloads.
    static Ref<Scope> ForDownloadedMarkup(rml::Document& document);

    const Ref<Scope>& parent() const { return _parent; }
    void setParent(Ref<Scope> parent) { _parent = std::move(parent); }

    Value getField(Key name) const override;
    bool setField(Key name, const Value& value) override;

private:
    Value _names;
    Ref<Scope> _parent;
};

} // namespace veldrane
