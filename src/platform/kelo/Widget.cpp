/*
 * Turns descriptions into trees of elements and fills them with data. `Build` creates a widget,
 * lets its type's `describe` take the fields it needs, then recurses into the children and passes
 * its place on. Slots find their widgets by tag in `fill`, and `showSlot` decides what a value
 * changes. A table only stores its templates until `setData` builds cells from them.
 */
#include "platform/kelo/Widget.h"

#include "base/Log.h"
#include "platform/rml/Document.h"

namespace veldrane::kelo {
namespace {

Ref<Widget> create(std::string_view type, rml::Document* owner, const Widget::Place& place) {
    if (type == "image")
        return make<Image>(owner, place);
    if (type == "table")
        return make<Table>(owner, place);
    return make<Widget>(owner, place);
}

} // namespace

Ref<Widget> Widget::Build(const Value& description, rml::Document* owner, const Place& place, bool isPrefab) {
    const Ref<Widget> widget = create(description["type"_k].text(), owner, place);
    // Set before the children are built, because they copy this place and so share the same prefab
    // root.
    if (isPrefab)
        widget->_place.prefabRoot = widget;
    for (const auto& [field, attribute] : {std::pair{"tag", "id"}, {"class", "class"}, {"style", "style"}}) {
        if (const Value value = description[field])
            widget->SetAttribute(attribute, value);
    }
    // Comes before the children are appended, so an image's picture stays its first child.
    widget->describe(description);
    for (const Value& child : description["children"_k].items())
        widget->AppendChild(Build(child, owner, widget->_place));
    return widget;
}

void Widget::describe(const Value& description) {
    SetInnerText(description["text"_k].text());
}

Ref<Widget> Widget::findByTag(std::string_view tag) {
    return getTag() == tag ? Ref(this) : GetElementById(tag).as<Widget>();
}

void Widget::fill(const Value& slots) {
    for (const auto& [tag, value] : slots.fields()) {
        const std::optional<std::string> text = value.optionalText();
        // An empty tag is skipped, since `findByTag` would match this widget itself when it has no
        // tag.
        if (const Ref<Widget> widget = text && !tag.empty() ? findByTag(tag) : nullptr)
            widget->showSlot(*text);
    }
}

void Widget::setPrefabData(const Value& slots) {
    // Going through the root lets any widget of the prefab be called; outside a prefab nothing
    // happens.
    if (const Ref<Widget> root = getPrefabRoot())
        root->fill(slots);
}

Widget::Setter Widget::findSetter(std::string_view name) {
    if (name == "setText")
        return guard([this](const std::string& text) { SetInnerText(text); });
    if (name == "setStyle")
        return guard([this](const std::string& classes) { SetClassNames(classes); });
    return {};
}

Value Widget::getField(Key key) const {
    if (key == "text"_k)
        return GetInnerText();
    // This "style" is the class list, not the inline style that `Build` takes from a description's
    // "style".
    return key == "style"_k ? Value(GetClassNames()) : Element::getField(key);
}

void Image::describe(const Value& description) {
    _picture = owner()->CreateElement("img");
    _picture->SetAttribute("style", "display: block; width: 100%; height: 100%");
    AppendChild(_picture);
    for (const char* name : {"src", "mode"}) {
        if (const Value value = description[name])
            _picture->SetAttribute(name, value);
    }
}

void Table::describe(const Value& description) {
    _templates = description["templates"_k];
    SetProperty("overflow", "hidden");
    SetProperty("scroll-mode", "vertical");
}

void Table::setData(const std::vector<Cell>& cells) {
    RemoveAllChildren();
    // Cells inherit the table's document and prefab root but get their own position: three cells
    // have rows 0, 1 and 2, all in column 0.
    Place inCell = place();
    inCell.row = inCell.column = 0;
    for (const Cell& cell : cells) {
        const Value description = _templates.at(static_cast<std::size_t>(cell.templateIndex));
        if (!description)
            log::error("The Kelo table '%s' has no template %s", getTag(), cell.templateIndex);
        // Built even when the template is missing, so that later rows still match their entries in
        // `cells`.
        const Ref<Widget> widget = Build(description, owner(), inCell);
        widget->fill(cell.fields);
        AppendChild(widget);
        ++inCell.row;
    }
}

void Table::makeCellVisible(int position) {
    // Position 1 is child 0. Testing for 1 first keeps the cast from wrapping 0 or a negative
    // position round to a huge index.
    if (const Ref<Element> cell = position >= 1 ? GetChild(static_cast<std::size_t>(position - 1)) : nullptr)
        cell->ScrollIntoView(false);
}

} // namespace veldrane::kelo
