#include "game/devtools/screens/DeveloperViews.h"

#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "platform/rml/Document.h"

namespace veldrane::DeveloperViews {

namespace {

/// One answer of the server, short or long, as text.
class DebugTextPopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"text", MVC::TEXT},
            {"close_button"},
        };
    }

private:
    void onLoad(const Value& params) override {
        const Value text = params["long_text"_k] ? params["long_text"_k] : params["text"_k];
        child("text").getImpl()->SetInnerText(text.text());
        child("text").getImpl()->SetClass("long", params["long_text"_k].truthy());
        child("close_button").onClick([this] { close(); });
    }
};

/// Files an issue through the game server, with the client's state attached.
class JiraCreateIssue final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"summary"}, {"details"}, {"status", MVC::TEXT}, {"send_button"}, {"close_button"},
        };
    }

private:
    void onLoad(const Value& /*params*/) override {
        child("close_button").onClick([this] { close(); });
        child("send_button").onClick([this] { send(); });
    }

    void send() {
        const std::string summary = child("summary").getImpl()->GetValue();
        if (summary.empty())
            return child("status").getImpl()->SetInnerText(localize("devtools_issue_needs_summary"));
        child("status").getImpl()->SetInnerText(localize("devtools_issue_sending"));
        NetController::GetInstance().netRequest(
            {.controller = "jira",
             .action = "create_issue",
             .params = {{"summary", summary},
                        {"description", child("details").getImpl()->GetValue()},
                        {"client_info", params()["client_info"_k].text()}},
             .callback = guard([this](const Value& answer) {
                 child("status").getImpl()->SetInnerText(
                     localize("devtools_issue_filed", {{"key", answer["ticket_id"_k].text()}}));
             }),
             ._onError = guard(
                 [this](const NetError& error) { child("status").getImpl()->SetInnerText(localize(error.error)); }),
             ._noqueue = true});
    }
};

/// Each payout schedule of the subscription, with what it pays at each step.
class DebugPayoutPopup final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        for (const Value& schedule : param("all_payouts"_k).items()) {
            const Subtree block = append("schedules", markup("<div class='section'><div class='heading'/></div>"));
            block.root()->GetFirstChild()->SetInnerText(
                localize("devtools_payout_index", {{"index", schedule["current_index"_k]}}));
            for (const Value& payout : schedule["payout_data"_k].items()) {
                const Ref<rml::Element> row = block.root()->AppendChildFromRML(markup("<div class='row'/>"), true);
                row->SetInnerText(formatText("%s. %s (%s)%s", payout["index"_k], payout["name"_k], payout["worth"_k],
                                             payout["collected"_k].truthy() ? " \u2713" : ""));
            }
        }
    }
};

constexpr std::pair<std::string_view, std::string_view> kPlaceholders[] = {
    {"list_of_components.rml", "Components"},
    {"mail_developer_reports.rml", "Mail reports"},
    {"v_narrative_play_debug.rml", "Narratives"},
    {"v_chapter_quest_debug.rml", "Chapter quests"},
    {"v_debug_events_menu.rml", "Trackable events"},
    {"v_radar_intel_main.rml", "Radar intel"},
    {"v_vfx_test.rml", "World effects"},
};

} // namespace

void Register() {
    MVCView::Register<DebugTextPopup>("debug_text_popup");
    MVCView::Register<JiraCreateIssue>("jira_create_issue");
    Documents::Register<DebugPayoutPopup>("debug_popup.rml");
    for (const auto& [document, title] : kPlaceholders)
        Documents::RegisterPlaceholder(document, std::string(title));
}

} // namespace veldrane::DeveloperViews
