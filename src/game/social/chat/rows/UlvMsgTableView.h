#pragma once

#include "framework/ui/lists/TableView.h"

namespace veldrane {

class ChatRMLInterface;

/// The rows of one room over the element `chat_msgs` of its document. Row heights follow the body's measured text,
/// the titles and the chat bot's banner; nothing is laid out to learn them.
class UlvMsgTableView final : public TableView {
public:
    static constexpr std::string_view kContainer = "chat_msgs";

    /// Empty, with a log line, when the document has no `chat_msgs`.
    static Ref<UlvMsgTableView> Create(ChatRMLInterface& rmlInterface);
    UlvMsgTableView(ChatRMLInterface& rmlInterface, Ref<rml::Element> container);

    /// The markup of every row.
    static Markup rowTemplate();

    Ref<CellData> cellForRowAtIndex(int index) override;
    double cellHeightForRowAtIndex(int index) override;
    /// Measures the rows of that message again, with a new body if one is given, and moves every row.
    void recalcCellHeight(const std::string& messageId, std::optional<std::string> newBody = {});
    /// The row element of the lowest row that a cell shows, for measuring; empty when none.
    Ref<rml::Element> lowestCell() const;
    /// Measures every row that is not measured yet, and moves the rows.
    void measureAll();
    double titleRowHeight();
    double chatbotBannerHeight();

protected:
    void init() override;
    void loadingScreen() override;

private:
    ChatRMLInterface& rml_interface;
};

} // namespace veldrane
