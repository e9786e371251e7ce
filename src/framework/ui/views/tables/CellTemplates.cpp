#include "framework/ui/views/tables/CellTemplates.h"

#include "base/Log.h"
#include "framework/ui/views/MVCDebugUtils.h"

namespace veldrane {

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

} // namespace veldrane
