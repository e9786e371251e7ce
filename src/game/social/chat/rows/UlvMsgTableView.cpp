/*
 * Works out how tall each message row of a chat room must be and feeds the rows to the table. The
 * base init builds the cells first, because a body is measured by borrowing the text element of a
 * cell that exists. The result stays on the row's own data and is added to the base height when
 * the table asks for it. Passes that change heights end with updateCellPositions, as the table is
 * told not to fix up heights and positions itself.
 */
#include "game/social/chat/rows/UlvMsgTableView.h"

#include "base/Log.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/RocketUtils.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/links/MessageLink.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/screens/ChatScene.h"

#include <cmath>

namespace veldrane {

namespace {

// Held by Runtime rather than by a table, so tables share one measurement; empty until
// titleRowHeight first runs.
struct TitleRowHeight {
    std::optional<double> height;
};

// Relies on chat_text_l being the first child of msg_id7 in the template; an element put before it
// would be measured instead.
Ref<rml::Element> bodyTextOf(const Ref<rml::Element>& row) {
    const Ref<rml::Element> box = row ? row->GetElementById("msg_id7") : nullptr;
    return box ? box->GetFirstChild() : nullptr;
}

} // namespace

Markup UlvMsgTableView::rowTemplate() {
    // Titles and banner start hidden, and cellHeightForRowAtIndex adds their heights. ChatRoomPage
    // finds a tapped row by the class chat1 and its button by translate_button, so those names
    // must stay in step.
    return Markup::trusted(
        "<div class='chat1'><div>"
        "<div class='chat2'>"
        "<div id='msg_id1' class='content_l'><div class='ui_dir'>"
        "<div id='msg_id2' class='celltop_l'><div id='msg_id3' class='celltop_l2'>"
        "<img id='emperor' class='vipicon' src='titleicon_kingdom_00_king.png'/>"
        "<img id='duke' class='vipicon' src='titleicon_duke_crown.png'/>"
        "<img id='king' class='vipicon' src='king_icon.png'/>"
        "<img id='conqueror' class='vipicon' src='titleicon_kvk_chancellor.png'/>"
        "<div id='vip' class='vipicon1'/>"
        "<div class='cl'><h3><img id='msg_id_tourn' class='leaderboard_icon hide' src='leaderboards_icon.png'/>"
        "<span id='msg_id5' class='title_msg_txt'>loading</span></h3></div>"
        "</div></div>"
        "<div id='title_id_1' style='display: none'><h4><span id='title_id_1_txt'/></h4></div>"
        "<div id='title_id_2' style='display: none'><h4><span id='title_id_2_txt'/></h4></div>"
        "<div id='title_id_3' style='display: none'><h4><span id='title_id_3_txt'/></h4></div>"
        "<div id='msg_id7' class='middle_img_l'><div class='chat_text_l'/></div>"
        "<div id='msg_id8' class='timeall_l'><div id='msg_id9' class='time_l'>"
        "<p id='msg_id_val1' class='dark_text'><span>00:00</span></p>"
        "<div id='translated_msg' class='rl' style='display: none'><p class='dark_text'>"
        "<span id='translated_msg_txt'/></p></div>"
        "</div></div>"
        "<div id='translate_button' class='translate_button' style='display: none'><div class='timelogo_r'>"
        "<img class='timelogo_r_icon' src='chat_translate_icon_button.png'/></div></div>"
        "<div id='msg_id11' class='alliance_chatbot_title province_name_l' style='display: none'>"
        "<h4 class='chatbot_txt'>chatroom_alliance_chatbot_txt</h4></div>"
        "</div></div>"
        "<div id='avatar_container' class='img_l'><div id='msg_id10'/></div>"
        "<img id='loading_spinner' class='spinner' style='display: none'/>"
        "</div></div></div>");
}

Ref<UlvMsgTableView> UlvMsgTableView::Create(ChatRMLInterface& rmlInterface) {
    const Ref<rml::Element> container =
        rmlInterface.document ? rmlInterface.document->GetElementById(kContainer) : nullptr;
    if (!container) {
        log::critical("Chat Room - failed to create tableview");
        return {};
    }
    return make<UlvMsgTableView>(rmlInterface, container);
}

// The row count is read once, here. The table and its callback hold references to the interface,
// which must outlive them. The callback captures the parameter because rml_interface is bound only
// after the base is built.
UlvMsgTableView::UlvMsgTableView(ChatRMLInterface& rmlInterface, Ref<rml::Element> container)
    : TableView(std::move(container), rowTemplate(), static_cast<int>(rmlInterface.g_msg_cells.size()),
                {.cache_cells = false,
                 .async_load = false,
                 .loaded_cb = [&rmlInterface] { rmlInterface.tableLoaded(); },
                 .auto_fixup_cell_height_and_pos = false}),
      rml_interface(rmlInterface) {}

void UlvMsgTableView::init() {
    TableView::init();
    measureAll();
}

Ref<CellData> UlvMsgTableView::cellForRowAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(rml_interface.g_msg_cells.size()))
        return {};
    return rml_interface.g_msg_cells[static_cast<std::size_t>(index)];
}

double UlvMsgTableView::cellHeightForRowAtIndex(int index) {
    double height = TableView::cellHeightForRowAtIndex(index);
    const Ref<CellData> cell = cellForRowAtIndex(index);
    const auto* row = dynamic_cast<const UlvMsgCellData*>(cell.get());
    // An unmeasured row holds -1 and stops here, so its titles and banner are left out as well.
    // With a base of 60, text of 40 and two titles of 18, the height is 60 + 40 + 36 = 136;
    // unmeasured, it stays 60.
    if (!row || row->text_height <= 0)
        return height;
    height += row->text_height;
    if (row->num_titles > 0)
        height += row->num_titles * titleRowHeight();
    if (row->isChatbot)
        height += chatbotBannerHeight();
    return height;
}

Ref<rml::Element> UlvMsgTableView::lowestCell() const {
    Ref<rml::Element> lowest;
    int lowestRow = 0;
    // Compares ids instead of relying on the order of the cells: ids 7, 5 and 6 give the element
    // of 5.
    for (const TableViewCell& cell : cells)
        if (cell.GetElement() && (!lowest || cell.id() < lowestRow)) {
            lowest = cell.GetElement();
            lowestRow = cell.id();
        }
    return lowest;
}

void UlvMsgTableView::measureAll() {
    for (const Ref<UlvMsgCellData>& row : rml_interface.g_msg_cells)
        row->calcCellHeight(this);
    updateCellPositions();
}

void UlvMsgTableView::recalcCellHeight(const std::string& messageId, std::optional<std::string> newBody) {
    for (const Ref<UlvMsgCellData>& row : rml_interface.g_msg_cells) {
        if (row->msg_id != messageId)
            continue;
        // With line_cnt at -1 calcCellHeight measures again; with text_height at -1 the row falls
        // back to its base height if no cell can be measured.
        row->line_cnt = -1;
        row->text_height = -1;
        if (newBody)
            row->msg_body = UlvMsgCellData::boundedLines(*newBody);
        row->calcCellHeight(this);
    }
    updateCellPositions();
}

double UlvMsgTableView::titleRowHeight() {
    TitleRowHeight& kept = Runtime::get<TitleRowHeight>();
    if (!kept.height)
        kept.height = generateElementHeight(Markup::trusted("<div class='province_name_r'><h4>loading...</h4></div>"),
                                            *container_element);
    return *kept.height;
}

// Measured at each call. The markup repeats the template's banner without its display: none, so
// the two must change together.
double UlvMsgTableView::chatbotBannerHeight() {
    return generateElementHeight(Markup::trusted("<div class='alliance_chatbot_title province_name_l'>"
                                                 "<h4 class='chatbot_txt'>chatroom_alliance_chatbot_txt</h4></div>"),
                                 *container_element);
}

void UlvMsgTableView::loadingScreen() {
    double barHeight = 0;
    if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
        if (const Ref<rml::Document> bar = scene->top_chat_bar)
            barHeight = bar->GetClientHeight();
    // Half the container less the bar: 600 high with a bar of 80 gives 220. Without a bar nothing
    // is subtracted.
    showLoadingSpinner(container_element, container_element->GetClientHeight() / 2 - barHeight);
}

void UlvMsgCellData::calcCellHeight(TableView* tableView) {
    auto* table = dynamic_cast<UlvMsgTableView*>(tableView);
    // Here line_cnt is a flag, not a count: it becomes 1 only after a measurement, so the early
    // returns below leave the row for a later pass.
    if (line_cnt != -1 || !table)
        return;
    const Ref<rml::Element> row = table->lowestCell();
    if (!row || !row->GetOwnerDocument())
        return;
    const Ref<rml::Element> text = bodyTextOf(row);
    if (!text)
        return;
    // The measuring element's width and font serve every row; nothing is laid out per row.
    const double width = std::floor(text->GetClientWidth());
    // Measured on what the row shows: the text as written, with each link's title in its place.
    text_height = text->GetWrappedTextHeight(MessageLink::ShownText(msg_body), width);
    line_cnt = 1;
}

} // namespace veldrane
