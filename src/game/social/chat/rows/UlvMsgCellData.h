#pragma once

#include "framework/chat/ChatTypes.h"
#include "framework/ui/lists/CellData.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

class ChatRMLInterface;
class TableView;
class WonderBuff;
struct ChatRoom;

/// The kinds of ruler whose icon a row shows.
enum class RulerBuff {
    BUFF_RULER_NONE = 0,
    BUFF_RULER_KING = 1,
    BUFF_RULER_CONQUEROR = 2,
    BUFF_RULER_EMPEROR = 3,
    BUFF_RULER_DUKE = 4
};

/// One message of a room as its row shows it, derived once from the message and its sender details.
class UlvMsgCellData final : public CellData {
public:
    struct ProvinceFlag {
        bool team = true;
        int province_id = 0;
    };

    UlvMsgCellData(ChatRMLInterface& rmlInterface, ChatRoom* room, const chat::ChatMessage& message);

    void InitMessageData(ChatRoom* room, const chat::ChatMessage& message);
    void formatCell(int index, rml::Element& cell) override;
    /// Measures the body once, in the font of a row that the list holds; see UlvMsgTableView.
    void calcCellHeight(TableView* tableView);

    static RulerBuff getRulerFromBuff(const WonderBuff& title);
    /// A body as a row shows it: each run of line breaks is one break, and past the first few a break is a space, so
    /// that a bubble stays a few lines tall whatever the sender's client put in the text.
    static std::string boundedLines(std::string_view body);
    static std::set<RulerBuff> getRulerIcons(std::string_view resource);

    /// The body as a row shows it: escaped, with its links marked.
    Markup bodyMarkup() const;
    std::string bodyColor() const;

    ChatRMLInterface* rml_interface;
    std::string msg_id;
    std::string msg_chatid;
    std::string msg_sender_name;
    std::string taggedName;
    std::string nickname;
    bool isAdminMessage = false;
    bool isChatbot = false;
    std::optional<std::string> override_avatar;
    std::optional<int> avatar_id;
    int adornment_index = 0;
    std::string onclickId;
    std::string msg_owner = "other";
    std::string msg_body;
    std::string bodyId;
    std::string rowId;
    std::string translated_msg;
    std::string translated_button_id;
    std::string timeval;
    double timestamp = 0;
    std::string timeId;
    int vipLevel = 0;
    std::string vipAttribute = "none";
    std::set<RulerBuff> rulerBuffs;
    std::string kingAttribute = "none";
    std::vector<std::string> titleTexts;
    std::vector<std::vector<std::string>> titleAttributes;
    int num_titles = 0;
    ProvinceFlag flagProvince;
    int tournament_title_id = 0;
    std::optional<std::string> text_color;
    bool show_loading = false;
    double text_height = -1;
    int line_cnt = -1;
    int index = -1;
    /// A sender in the kingdom's room whose home is another province, and one whose province is against the
    /// player's in the running event.
    bool otherProvince = false;
    bool enemyProvince = false;

private:
    void initTitles(const std::string& resource, int senderProvince);
    bool isOwn() const { return msg_owner == "user"; }

    // The steps of formatCell, each setting its part of the row.
    void showTap(rml::Element& cell) const;
    void showName(rml::Element& cell) const;
    void showRulerIcons(rml::Element& cell) const;
    void showVip(rml::Element& cell) const;
    void showTimeStamp(rml::Element& cell) const;
    void showAvatar(rml::Element& cell) const;
    void showTitles(rml::Element& cell) const;
    void showTranslation(rml::Element& cell, bool own) const;
    void showBubble(rml::Element& cell, bool own) const;
    void showPending(rml::Element& cell, bool own) const;
    void showBody(rml::Element& cell, bool own) const;
};

} // namespace veldrane
