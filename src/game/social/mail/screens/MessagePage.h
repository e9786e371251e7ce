#pragma once

#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/ReportHeader.h"

#include <fmt/core.h>

#include <string>
#include <string_view>
#include <utility>

namespace veldrane::MailScreens {

inline MailData& mail() {
    return MailData::GetInstance();
}

/// What every message page has: the header, the saved star and the delete button, and the step to the next row.
class MessagePage : public DocumentController {
protected:
    /// A report that an alliance member shared into chat: its data come with the page, and it is no mail of the
    /// player's, so nothing of the mail screen's open message is shown or acted on.
    bool isShared() const { return param("from_shared_report").truthy(); }

    void onLoad() override {
        if (isShared()) {
            publish("getTopTitle", [] { return localize("mail_shared_report_title"); });
            for (const std::string_view id : {"saved_frame", "delete_button", "share_button"})
                hide(id);
            return;
        }
        publish("getTopTitle", [] { return mail().getTopTitle(); });
        publish("getTopRightRML", [] { return mail().getTopRightRML().toValue(); });
        onClick("saved_frame", [this] {
            mail().toggleCurrentMessageSaved(true);
            if (!isClosed())
                MailData::setMessageSavedIcon(document().GetElementById("body") ? document().GetElementById("body")
                                                                                : nullptr,
                                              "saved", mail().isCurrentMessageSaved(), mail().isCurrentMessageGlobal());
        });
        onClick("delete_button", [] { mail().deleteCurrentConfirm(); });
        const MailMessage* shown = mail().getMessageData();
        if (!shown)
            return;
        setText("timestamp", shown->timestamp ? TimeFormatter::FormatLocalizedTimestampStr(
                                                    static_cast<double>(*shown->timestamp), true)
                                              : "");
        MailData::setMessageSavedIcon(documentRoot(), "saved", mail().isCurrentMessageSaved(),
                                      mail().isCurrentMessageGlobal());
    }

    Ref<rml::Element> documentRoot() const { return root(); }

    /// The report's content: what came with a shared report, else the open mail's, with its header filled.
    Value reportData() {
        if (isShared())
            return param("data");
        const std::optional<MailReportData> report = mail().buildReport(Ref<rml::Document>(&document()));
        return report ? report->data : Value();
    }

    /// The report's content with its type, for a document that serves several types.
    std::pair<Value, int> typedReportData() {
        if (isShared())
            return {param("data"), static_cast<int>(param("report_type").number())};
        const std::optional<MailReportData> report = mail().buildReport(Ref<rml::Document>(&document()));
        return report ? std::pair{report->data, report->report_type} : std::pair{Value(), 0};
    }

    /// The report's banner: its heading, its picture (none for "") and the tint of its header.
    void showReportHeader(std::string_view heading, std::string_view image, std::string_view tint) {
        const Ref<rml::Document> page(&document());
        ReportHeader::initReportHeader(page, heading, image);
        ReportHeader::setReportHeaderTint(page, tint);
    }

    /// Opens a report whose banner does not hang on what it says: the message's own parts, then the banner, and gives
    /// the report's content.
    Value openReport(std::string_view heading, std::string_view image = "", std::string_view tint = "victory") {
        MessagePage::onLoad();
        showReportHeader(heading, image, tint);
        return reportData();
    }

    /// A line that tells until when something lasts, shown only for a time the report knows.
    void showUntil(std::string_view id, std::string_view key, double end) {
        setVisible(id, end > 0);
        if (end > 0)
            setLocalizedText(id, key, {{"time", TimeFormatter::FormatLocalizedTimestampStr(end)}});
    }

    /// A player's name as reports show it, after the alliance's tag when there is one.
    static std::string taggedName(const Value& tag, const Value& name) {
        return tag.text().empty() ? name.text() : fmt::format("[{}] {}", tag.text(), name.text());
    }

    /// Shows where a place named by the report lies, with the button that moves the map there; hides both for a place
    /// that the report does not know.
    void showLocation(const Value& where, std::string_view textId, std::string_view buttonId);
};

/// Registers the report pages and the help page, and the placeholders of the reports that the content lacks.
void RegisterReportPages();

} // namespace veldrane::MailScreens
