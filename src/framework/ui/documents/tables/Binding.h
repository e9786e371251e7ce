#pragma once

#include "framework/ui/documents/UIDocument.h"

namespace veldrane {

/// Pushes a table of data into a document, without expressions and without following changes.
///
/// A text or number becomes an element's text. In a map, a key is the id of a descendant, "@" and an attribute, or "!"
/// and a command; the items become children, if the document's field "templates" has `Markup` for the element's id.
///
///     binding->bindId("offer", {{"title", name}, {"@class", "+sale -sold"}, {"!PlainTimer", {{"timeout", 60}}}});
///
/// `make<Binding>(document)` lives until its document unloads, whether or not the `Ref` is kept.
class Binding final : public Object {
public:
    using Command = std::function<void(Binding&, const Ref<rml::Element>&, const Value& parameter)>;

    explicit Binding(UIDocument& document) : _doc(&document) {}

    static void AddCommand(std::string_view name, Command command);

    void bindDoc(const Value& data);
    void bindId(std::string_view id, const Value& data);
    /// Releases everything that commands have attached.
    void shutdown();

    struct Attached {
        Ref<Object> object;
        std::function<void()> release;
    };

    /// Releases what a command attached to the element.
    void _tryRecycle(const Ref<rml::Element>& element, bool withDescendants = false);
    /// An element holds one object, so this releases any earlier one.
    void _addRef(const Ref<rml::Element>& element, Ref<Object> object, std::function<void()> release = {});
    const Attached* _getRef(const Ref<rml::Element>& element) const;

    void _bindText(const Ref<rml::Element>& element, const Value& text);

private:
    void init() override;
    bool isOpen() const;
    void bindValue(const Ref<rml::Element>& element, const Value& value);
    void bindKey(const Ref<rml::Element>& element, std::string_view key, const Value& value);
    void buildChildren(const Ref<rml::Element>& element, const Markup& childTemplate, const Value& entries);
    void runCommand(const Ref<rml::Element>& element, std::string_view name, const Value& parameter);

    Weak<UIDocument> _doc;
    std::map<const rml::Element*, std::pair<Ref<rml::Element>, Attached>> _refs;
};

} // namespace veldrane
