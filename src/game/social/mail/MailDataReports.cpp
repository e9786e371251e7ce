/*
 * Fills the mail page's view from the open message and decodes the attachment that reports and
 * help mails carry. Both buildReportView and buildHelp run the shared header step first and then
 * hand back report data for the caller to lay out. Everything is read from _reader.message, so
 * without an open message the view stays as it was. Each field is written only if the view has a
 * child of that name, which lets different layouts share the same code.
 */
#include "game/social/mail/MailData.h"

#include "base/Json.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/ViewModel.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

/// A report's or a help's first attachment, decoded.
std::optional<MailReportData> firstAttachment(const MailMessage& shown) {
    const Value first = shown.attachments.at(0);
    // The payload comes as JSON text. If it is not text or does not decode, data is a default
    // Value while report_type is still filled, so the result holds a value either way.
    const std::optional<Value> payload =
        first["payload"_k].isText() ? json::decode(first["payload"_k].view()) : std::nullopt;
    return MailReportData{.data = payload.value_or(Value()), .report_type = first["report_type"_k].integer()};
}

} // namespace

void MailData::buildCommonView(ViewModel& view) {
    if (!_reader.message)
        return;
    MailMessage& shown = _reader.message->msg;
    if (view.has("saved_frame"_k))
        view.child("saved_frame").setVisible(!isCurrentMessageGlobal());
    if (view.has("saved"_k))
        view.child("saved").setSrc(isCurrentMessageSaved() ? "email_saveds_icon.png" : "email_saved_disabled_icon.png");
    getMailData(shown);
    // A message without a timestamp writes an empty string, so a reused view does not keep the
    // previous message's time.
    if (view.has("timestamp"_k))
        view.child("timestamp")
            .setText(shown.timestamp
                         ? TimeFormatter::FormatLocalizedTimestampStr(static_cast<double>(*shown.timestamp), true)
                         : std::string());
    // A label is replaced only by non-empty text; otherwise it keeps what the view already shows.
    // The second key holds the parameters for the localized text.
    const auto fill = [&](std::string_view id, Key key, Key data) {
        const Value text = shown.preview[key];
        if (view.has(Key(id)) && text.isText() && !text.view().empty())
            view.child(id).setText(localize(text, shown.preview[data]));
    };
    fill("from_label", "title"_k, "title_data"_k);
    fill("subject_label", "subject"_k, "subject_data"_k);
    fill("body_label", "body"_k, "body_data"_k);
}

std::optional<MailReportData> MailData::buildReportView(ViewModel& view) {
    buildCommonView(view);
    return getReportData();
}

std::optional<MailReportData> MailData::buildHelp(const Ref<rml::Document>& document, ViewModel* view) {
    if (!_reader.message)
        return std::nullopt;
    if (view)
        buildCommonView(*view);
    else
        buildCommon(document);
    return firstAttachment(_reader.message->msg);
}

// Empty arguments mean "leave this part alone", so a caller can set just the title, the banner or
// the tint.
void MailData::buildReportHeader(ViewModel& view, std::string_view title, std::string_view banner_image,
                                 const Value& title_text_parameters, std::string_view tint_class) {
    if (!title.empty() && view.has("report_title"_k))
        view.child("report_title").setText(localize(title, title_text_parameters));
    if (!banner_image.empty() && view.has("report_header_img"_k))
        view.child("report_header_img").setSrc(banner_image);
    if (!tint_class.empty() && view.has("report_header_color"_k)) {
        ViewModel& header = view.child("report_header_color");
        header.set("header_main_color"_k, false);
        header.set("tint_class"_k, true);
    }
}

} // namespace veldrane
