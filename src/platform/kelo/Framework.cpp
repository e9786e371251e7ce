/*
 * Builds widget trees from JSON descriptions and ties them to a host element. `loadDocument` keeps
 * the document in a field of the host, where `getDocument` finds it again, and sends the host's
 * game events through `raise` to `onGameEvent`. Prefabs use the same reader and builder, but are
 * appended to an existing widget.
 */
#include "platform/kelo/Framework.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/storage/FileManager.h"

namespace veldrane::kelo {
namespace {

constexpr Key kDocumentField = "_kelo_document"_k;
constexpr std::string_view kGameEvents[] = {"click", "longpress", "mousedown", "mouseup", "mouseout"};

Value readDescription(std::string_view name) {
    const std::optional<std::string> text = platform::FileManager::GetInstance().readContent(name);
    const Value description = text ? json::decode(*text).value_or(Value()) : Value();
    if (description.isTable())
        return description;
    log::warning("Cannot read the Kelo file '%s'", name);
    return {};
}

bool takesEvents(const Widget& widget) {
    const Ref<Widget> parent = widget.getParent();
    // Besides tagged widgets this accepts a root, whose parent element is no widget, and a direct
    // child of a table. An untagged box deeper in a cell is passed over, and `raise` climbs on.
    return !widget.getTag().empty() || !parent || parent.as<Table>();
}

} // namespace

Ref<Document> Framework::loadDocument(rml::Element& host, std::string_view name) {
    const auto document = make<Document>();
    host.RemoveAllChildren();
    // Stored before the file is read, so after a failed load `getDocument` returns this unloaded
    // document and does not read the file again.
    host.setField(kDocumentField, document);
    const Value description = readDescription(name);
    if (!description)
        return document;
    document->_root = Widget::Build(description, host.owner(), {.document = document});
    host.AppendChild(document->_root);
    for (const std::string_view type : kGameEvents)
        document->_input += host.AddEventListener(type, [](rml::Event& event) { GetInstance().raise(event); });
    return document;
}

Ref<Document> Framework::getDocument(rml::Element& host) {
    if (Ref<Document> document = host.getField(kDocumentField).as<Document>())
        return document;
    const std::string source = host.GetAttribute("src");
    return source.empty() ? nullptr : loadDocument(host, source);
}

Ref<Widget> Framework::createFromPrefab(std::string_view name, const Ref<Document>& document, Widget& parent,
                                        const Value& dataSlots) {
    const Value description = readDescription(std::string(name).append(kPrefabEnding));
    if (!description)
        return {};
    // The copy also hands down the parent's row and column, so a prefab put into a table's cell
    // still knows its row.
    Widget::Place place = parent.place();
    place.document = document;
    const Ref<Widget> root = Widget::Build(description, parent.owner(), place, true);
    root->setPrefabData(dataSlots);
    parent.AppendChild(root);
    return root;
}

void Framework::raise(const rml::Event& event) {
    for (Ref<rml::Element> element = event.GetTargetElement(); element; element = element->GetParentNode()) {
        if (const Ref<Widget> widget = element.as<Widget>(); widget && takesEvents(*widget))
            return onGameEvent.emit(event.GetType(), *widget);
    }
}

} // namespace veldrane::kelo
