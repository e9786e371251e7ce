/*
 * Builds the mail list on an element of the document and hands out a MailCellData for each row,
 * spacers included.
 */
#include "game/social/mail/view/MailTableView.h"

#include "game/social/mail/view/MailCellData.h"
#include "platform/rml/Document.h"

namespace veldrane {

// Static because the constructor calls it before the base class exists.
Ref<rml::Element> MailTableView::findElement(const Ref<rml::Document>& document, std::string_view elementId) {
    Ref<rml::Element> found = document ? document->GetElementById(elementId) : nullptr;
    if (!found)
        log::error("MailTableView - failed to create tableview");
    return found;
}

MailTableView::MailTableView(const Ref<rml::Document>& document, std::string_view elementId,
                             std::function<void()> loaded)
    : TableView(findElement(document, elementId), markup("<component src='{}'/>", kCell), 1,
                {.cache_cells = false, .async_load = true, .loaded_cb = std::move(loaded)}) {
    // Records whether the base got an element; callers ask isBuilt() before using the list.
    _built = static_cast<bool>(container_element);
}

// An index past the last row gives an empty reference.
Ref<CellData> MailTableView::cellForRowAtIndex(int index) {
    if (index >= num_rows)
        return {};
    return make<MailCellData>();
}

// Measures with the first cell only, and does nothing while there is none.
void MailTableView::precalculateCellWidths() {
    if (cells.empty())
        return;
    if (const Ref<rml::Element> cell = cells.front().GetElement())
        MailCellData::precalculateWidths(*cell);
}

} // namespace veldrane
