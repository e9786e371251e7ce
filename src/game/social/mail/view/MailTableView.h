#pragma once

#include "framework/ui/lists/TableView.h"

namespace veldrane {

/// The mail screen's list: one row per thread of the mailbox, or per message of the open thread, newest first, and
/// three spacer rows below, the first of which holds a get-more button when there is more.
class MailTableView final : public TableView {
public:
    static constexpr std::string_view kCell = "email_tableviewcell";

    /// Stays unbuilt, with a log line, when the document has no such element.
    MailTableView(const Ref<rml::Document>& document, std::string_view elementId, std::function<void()> loaded);

    Ref<CellData> cellForRowAtIndex(int index) override;
    void precalculateCellWidths();
    bool isBuilt() const { return _built; }

private:
    static Ref<rml::Element> findElement(const Ref<rml::Document>& document, std::string_view elementId);

    bool _built = false;
};

} // namespace veldrane
