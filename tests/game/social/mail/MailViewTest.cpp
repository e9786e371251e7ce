#include "framework/scene/SceneManager.h"
#include "game/hud/UINavMenu.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "support/PlainPlayer.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr std::int64_t kLargeId = 123'456'789'012'345;

Value letter(std::int64_t id, std::int64_t parent = 0, int isRead = 0, std::string from = "Ash") {
    return {{"message_id", id},
            {"parent_id", parent},
            {"reply_to_id", parent},
            {"is_read", isRead},
            {"from", from},
            {"subject", "Subject " + std::to_string(id)},
            {"body", "Body of " + std::to_string(id)},
            {"timestamp", TestClient::kStartTime - 60}};
}

Value page(std::initializer_list<Value> messages) {
    Value list = Value::list();
    for (const Value& message : messages)
        list.push(message);
    return {{"message_list", list}};
}

class MailViewTest : public testing::Test {
protected:
    MailViewTest() {
        client.server().logIn();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        client.frames(2);
        QELMail::resetMail(false);
    }

    MailData& view() { return MailData::GetInstance(); }
    QDMailbox& box(std::string_view name) { return *QELMail::mail()->getMailbox(name); }

    /// Opens the mail screen, and answers its first page.
    void openWith(const Value& firstPage) {
        UINavMenu::GetInstance().loadMail();
        client.frames(2);
        ScriptedRequest& first = client.server().next("email/get_message_set");
        EXPECT_EQ(first.params["limit"_k].integer(), 20);
        first.answer(firstPage);
        client.frames(3);
    }

    std::vector<std::string> senders() {
        std::vector<std::string> shown;
        for (int row = 1; row <= view().getMessageCount(); ++row)
            if (const std::optional<MailMessage> message = view().getMessageByIndex(row))
                shown.push_back(std::to_string(message->message_id));
        return shown;
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(MailViewTest, AFirstShortPageAsksForTenMoreBelowItAndRowsShowNewestFirst) {
    openWith(page({letter(kLargeId), letter(30), letter(20)}));
    ScriptedRequest& more = client.server().next("email/get_message_set");
    EXPECT_EQ(more.params["limit"_k].integer(), 10);
    EXPECT_EQ(more.params["last_message_id"_k].integer64(), 20);
    more.answer(page({letter(10)}));
    client.frames(3);
    EXPECT_EQ(senders(), (std::vector<std::string>{std::to_string(kLargeId), "30", "20", "10"}));
    EXPECT_TRUE(view().isMailboxLoaded());
    EXPECT_FALSE(box("inbox").hasMore());
    const std::vector<Ref<rml::Element>> rows = screen.visibleWithClass("wrapper");
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0]->GetElementById("subject_label_p")->GetInnerText(), "Subject " + std::to_string(kLargeId));
}

} // namespace
} // namespace veldrane
