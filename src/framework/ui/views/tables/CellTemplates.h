#pragma once

#include "framework/ui/views/ViewDefinition.h"

namespace veldrane {

/// What the cells of a table declare, by template id.
class CellTemplates final : public Object {
public:
    struct Entry {
        /// A name, or a number as text.
        std::string id;
        ViewDeclaration declaration;
    };

    explicit CellTemplates(std::vector<Entry> entries = {}) : _entries(std::move(entries)) {}

    /// The ids are 1, 2, 3 and so on.
    static Ref<CellTemplates> Numbered(std::vector<ViewDeclaration> declarations);

    /// Null when there is none.
    const ViewDeclaration* find(std::string_view id) const;
    /// The same, but a missing one is a critical error.
    const ViewDeclaration* require(std::string_view id) const;
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

} // namespace veldrane
