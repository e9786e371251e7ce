#pragma once

#include "platform/rml/Element.h"

/// A small widget toolkit beside the documents; see docs/lists.md. A widget is an element, and is laid out, styled and
/// drawn as one.
namespace veldrane::kelo {

class Document;

/// A box with an optional text.
class Widget : public rml::Element {
public:
    using Setter = std::function<void(const std::string&)>;

    /// Where a widget stands. Its children inherit this.
    struct Place {
        Weak<Document> document;
        Weak<Widget> prefabRoot;
        /// From 0 within a table's cell.
        int row = -1;
        int column = -1;
    };

    Widget(rml::Document* owner, Place place) : Element("widget", owner), _place(std::move(place)) {}

    /// A detached tree of widgets from its description.
    static Ref<Widget> Build(const Value& description, rml::Document* owner, const Place& place, bool isPrefab = false);

    const std::string& getTag() const { return GetId(); }
    int getRow() const { return _place.row; }
    int getColumn() const { return _place.column; }
    const Place& place() const { return _place; }
    Ref<Document> getDocument() const { return _place.document.lock(); }
    /// Empty for the root of a document.
    Ref<Widget> getParent() const { return GetParentNode().as<Widget>(); }
    /// This widget or the first one below it.
    Ref<Widget> findByTag(std::string_view tag);

    bool isPrefab() const { return !_place.prefabRoot.expired(); }
    Ref<Widget> getPrefabRoot() const { return _place.prefabRoot.lock(); }
    /// Each slot goes to the widget of that tag in this one's prefab.
    void setPrefabData(const Value& slots);
    void destroy() { RemoveFromParent(); }

    /// "setText" and "setStyle", which sets the classes. Empty for any other name.
    Setter findSetter(std::string_view name);
    /// "text" and "style" read what those set.
    Value getField(Key key) const override;

protected:
    /// Shows each text or number of the map in the widget of that tag.
    void fill(const Value& slots);
    virtual void showSlot(const std::string& value) { SetInnerText(value); }
    virtual void describe(const Value& description);

private:
    friend class Table;

    Place _place;
};

/// Its slot is the image's name.
class Image final : public Widget {
public:
    using Widget::Widget;

    void setImage(const std::string& name) { _picture->SetAttribute("src", name); }
    std::string getImage() const { return _picture->GetAttribute("src"); }
    void setMode(const std::string& mode) { _picture->SetAttribute("mode", mode); }
    std::string getMode() const { return _picture->GetAttribute("mode"); }

private:
    void showSlot(const std::string& value) override { setImage(value); }
    void describe(const Value& description) override;

    Ref<rml::Element> _picture;
};

/// A scrolling column of cells, made from the table's templates.
class Table final : public Widget {
public:
    struct Cell {
        /// From 0.
        int templateIndex = 0;
        /// Slots, by the tags of the cell's widgets.
        Value fields = Value::map();
    };

    using Widget::Widget;

    /// Replaces all cells.
    void setData(const std::vector<Cell>& cells);
    /// The first cell is 1.
    void makeCellVisible(int position);

private:
    void describe(const Value& description) override;

    Value _templates;
};

} // namespace veldrane::kelo
