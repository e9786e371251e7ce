#pragma once

#include "framework/ui/lists/CellData.h"

namespace veldrane {

struct MailMessage;

/// One row of the mail list: a thread of the mailbox, or a message of the open thread.
class MailCellData final : public CellData {
public:
    static constexpr std::string_view kCheckedImage = "email_delete_selected_icon.png";
    static constexpr std::string_view kNonCheckedImage = "email_delete_not_selected_icon.png";

    void formatCell(int index, rml::Element& cell) override;
    void cellRecycled(rml::Element& cell) override { closeEventTimer(cell); }

    /// The style of a message's row: a battle report's by its status, everything else `OTHER`.
    static int get_mail_type(const MailMessage& message);
    static void precalculateWidths(rml::Element& cell);
    static void closeEventTimer(rml::Element& cell);
    static void updateEventTimerContainer(rml::Element& cell, bool disabled);
    static void onEventTimerComplete(rml::Element& cell);

private:
    static void formatSpacer(rml::Element& cell, int row, int count);
    static void startEventTimer(rml::Element& cell, const Value& attachments);
};

} // namespace veldrane
