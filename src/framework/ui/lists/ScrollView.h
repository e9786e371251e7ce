#pragma once

#include "framework/ui/lists/ListItem.h"
#include "platform/rml/Document.h"

namespace veldrane {

/// A short list with an element for every item, laid out by its owner. Items are those of `ListItem` and count from 1.
/// A cell is the root element of its markup.
class ScrollView final : public Object {
public:
    struct Template {
        Markup rml;
        CellCallback formatter;
        CellCallback onRecycle;
    };

    using Templates = std::map<std::string, Template, std::less<>>;
    /// Places one cell. Those before it have their places already.
    using PositionCallback = std::function<void(ScrollView& view, int index)>;
    /// Sets the container's scroll size after a change.
    using ScrollCallback = std::function<void(ScrollView& view)>;

    /// Without callbacks the cells stay in the normal flow.
    explicit ScrollView(Ref<rml::Element> container, PositionCallback position = {}, ScrollCallback scroll = {});

    void addTemplate(Template record, std::string id) { _templates.insert_or_assign(std::move(id), std::move(record)); }
    void setTemplates(Templates templates) { _templates = std::move(templates); }

    void append(const Value& item) { insert(count() + 1, item); }
    void insert(int index, const Value& item);
    void remove(int index);
    void clear();
    /// Runs by itself when the document unloads. The view takes no edits afterwards.
    void cleanup();

    int count() const { return static_cast<int>(_rows.size()); }
    /// Absent or empty when there is none.
    Value item(int index) const { return has(index) ? row(index).item : Value(); }
    Ref<rml::Element> element(int index) const { return has(index) ? row(index).element : nullptr; }
    const Ref<rml::Element>& container() const { return _container; }
    std::optional<int> findIndex(FunctionRef<bool(const Value& item, rml::Element& cell)> predicate) const;

    void formatElement(int index) { invoke(&Template::formatter, index); }
    void recycleElement(int index) { invoke(&Template::onRecycle, index); }
    void positionElement(int index);
    void updateScrolling();

private:
    struct Row {
        Value item;
        Ref<rml::Element> element;
    };

    bool has(int index) const { return index >= 1 && index <= count(); }
    const Row& row(int index) const { return _rows[static_cast<std::size_t>(index - 1)]; }
    const Template* templateOf(const Value& item) const;
    Ref<rml::Element> createCell(const Value& item) const;
    void invoke(CellCallback Template::* callback, int index);
    void layOutFrom(int index);

    Ref<rml::Element> _container;
    PositionCallback _position_callback;
    ScrollCallback _scroll_callback;
    std::vector<Row> _rows;
    Templates _templates;
    Connection _unload_listener;
};

} // namespace veldrane
