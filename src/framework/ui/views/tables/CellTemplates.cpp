#include "framework/ui/views/tables/CellTemplates.h"

#include "base/Log.h"
#include "base/Strings.h"

namespace veldrane {
namespace {

std::string describeEntry(const ViewDeclaration& entry) {
    const std::span<const ViewDeclaration> parts = entry.entries();
    if (entry.declaresElement())
        return parts.front().id() + " = " + MVCDebugUtils::ConcatBinders(parts.subspan(1)) + ", ";
    const bool isList = entry.kind() == ViewDeclaration::Kind::List;
    return "<base> = " + MVCDebugUtils::ConcatBinders(isList ? parts : std::span(&entry, 1)) + ", ";
}

} // namespace

Ref<CellTemplates> CellTemplates::Numbered(std::vector<ViewDeclaration> declarations) {
    std::vector<Entry> entries;
    for (ViewDeclaration& declaration : declarations)
        entries.push_back({std::to_string(entries.size() + 1), std::move(declaration)});
    return make<CellTemplates>(std::move(entries));
}

const ViewDeclaration* CellTemplates::find(std::string_view id) const {
    for (const Entry& entry : _entries) {
        if (entry.id == id)
            return &entry.declaration;
    }
    return nullptr;
}

const ViewDeclaration* CellTemplates::require(std::string_view id) const {
    const ViewDeclaration* declaration = find(id);
    if (!declaration) {
        log::critical("Could not insert table cell. Unknown template id: [%s]. Available templates: %s", id,
                      MVCDebugUtils::ConcatCellTemplates(*this));
    }
    return declaration;
}

std::string MVCDebugUtils::ConcatBinders(std::span<const ViewDeclaration> binders) {
    std::vector<std::string> texts;
    for (const ViewDeclaration& binder : binders)
        texts.push_back(binder.toString());
    return "{" + strings::join(texts, ", ") + "}";
}

std::string MVCDebugUtils::ConcatCellTemplates(const CellTemplates& templates) {
    std::vector<std::string> texts;
    for (const auto& [id, declaration] : templates.entries()) {
        const bool isOneEntry = declaration.declaresElement() || declaration.kind() != ViewDeclaration::Kind::List;
        std::string text = "[" + id + "] = {";
        for (const ViewDeclaration& entry : isOneEntry ? std::span(&declaration, 1) : declaration.entries())
            text += describeEntry(entry);
        texts.push_back(text + "}");
    }
    return "{" + strings::join(texts, ", ") + "}";
}

} // namespace veldrane
