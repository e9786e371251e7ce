/*
 * Checks how mail records become what the player reads: row styles, sender lines, subjects,
 * bodies, portraits, bookmarks and badge counts. Records are built in memory and handed straight
 * to the functions, mostly from tables of cases, with sheets, features and texts defined by the
 * test that needs them. All tests but the first make their own TestClient, and only the one about
 * the inbox badge logs in and resets the mail. Attachment payloads are given as JSON text inside
 * the record, so the functions have to decode them.
 */
#include "base/Json.h"
#include "game/app/States.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/mail/BattleReportUtils.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailDataUtil.h"
#include "game/social/mail/MailDataVariant.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/view/MailCellData.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldUtils.h"
#include "platform/device/TranslationEngine.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(MailTextTest, CoordinatesAreFoundInTextWithoutTakingTimesOfDay) {
    struct Case {
        std::string_view text;
        bool excludeTime;
        std::optional<std::array<int, 4>> found;
    };
    // The expected arrays hold k, x, y and the number of parts, with k at 0 when only two parts
    // are found. With times excluded, 12:30 and 10:20:30 are no places, while 3:120:45 is one
    // because 120 can be neither minute nor second. The letters x and y alone, without the k, are
    // not taken.
    const Case cases[] = {
        {"Meet me at K:1 X:12 Y:34 at dawn", true, std::array{1, 12, 34, 3}},
        {"rally at 3:120:45", true, std::array{3, 120, 45, 3}},
        {"see you at 12:30", true, std::nullopt},
        {"see you at 12:30", false, std::array{0, 12, 30, 2}},
        {"at 10:20:30 sharp", true, std::nullopt},
        {"no place here", false, std::nullopt},
        {"x:5 y:6", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<WorldUtils::TextCoordinates> found =
            WorldUtils::GetCoordinationFromText(c.text, c.excludeTime);
        // Asserted first, so that the expected value exists when it is dereferenced below.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.text;
        if (found)
            EXPECT_EQ((std::array{found->k, found->x, found->y, found->parts}), *c.found) << c.text;
    }
}

TEST(MailTextTest, ReportStatusesSortIntoTheirRowStyles) {
    TestClient client{{.game = true}};
    struct Case {
        std::string_view status;
        int reportType;
        int style;
    };
    // The style follows the wording of the status, but only for a battle's report type:
    // battlereport_victory with type 2 gets the plain style, though the same word would win under
    // 38 or 39.
    const Case cases[] = {
        {"warreport_glorious_victory", 38, MailConst::DisplayType::GLORIOUS_VICTORY},
        {"battlereport_wonder_victory", 39, MailConst::DisplayType::VICTORY},
        {"battlereport_massive_defeat", 38, MailConst::DisplayType::DEFEAT},
        {"battlereport_draw", 38, MailConst::DisplayType::OTHER},
        {"battlereport_victory", 2, MailConst::DisplayType::OTHER},
    };
    for (const Case& c : cases) {
        MailMessage report;
        report.attachments = Value::list({Value{{"type", "qel/report"},
                                                {"report_type", c.reportType},
                                                {"payload", json::encode({{"combat_info", {{"status", c.status}}}})}}});
        EXPECT_EQ(MailCellData::get_mail_type(report), c.style) << c.status;
    }
    MailMessage letter;
    letter.attachments = Value::list({Value{{"type", "qel/bookmark"}, {"payload", "{}"}}});
    EXPECT_EQ(MailCellData::get_mail_type(letter), MailConst::DisplayType::OTHER) << "a letter is no report";
    // The wonder victory counts with the battlereport prefix in the table above, but not with the
    // warreport one.
    EXPECT_FALSE(BattleReportUtils::isVictory("warreport_wonder_victory"));
}

/// A letter's sender line is the server's tag of the sender and the sender's name as written, never a text looked
/// up under it.
TEST(MailTextTest, ALettersSenderLineShowsTheNameAsWrittenUnderTheServersTag) {
    TestClient client{{.game = true}};
    struct Case {
        std::string from;
        std::optional<std::string> tag;
        std::string line;
    };
    // btn_ok is written like a text key, so a lookup would change it. An empty tag gives no
    // brackets, the same as a missing one.
    const Case cases[] = {
        {"btn_ok", std::nullopt, "btn_ok"},
        {"Ashford", "WAY", "(WAY) Ashford"},
        {"Ashford", "", "Ashford"},
    };
    for (const Case& c : cases) {
        MailMessage letter;
        letter.from = c.from;
        letter.alliance_tag = c.tag;
        EXPECT_EQ(MailData::getFrom(letter, std::nullopt), c.line) << c.from;
    }
}

TEST(MailTextTest, ACoordinateInALetterBecomesOneBookmarkOfThatVeryTile) {
    TestClient client{{.game = true}};
    MailMessage letter;
    // The same place stands here twice and a time of day once, and exactly one attachment may come
    // of it.
    letter.body = "Come to K:2 X:13 Y:41\nI said K:2 X:13 Y:41\nor 12:30";
    MailData::addCoordinationHyperLinkInBookmark(letter, true);
    ASSERT_EQ(letter.attachments.size(), 1u);
    const Value payload = letter.attachments.at(0)["payload"_k];
    EXPECT_TRUE(MailData::validBookmark(payload));
    EXPECT_EQ(payload["province_id"_k], 2);
    // The payload stores a chunk and a tile, not X and Y, so they are turned back into visible
    // coordinates to compare with 13 and 41.
    EXPECT_EQ(WorldUtils::getTileCoordsVisualXY(payload["chunk_id"_k].integer(), payload["tile_id"_k].integer()),
              (std::pair{13, 41}))
        << "the bookmark names the tile that the text names";
    // Copied in depth, because a Value shares its contents and a change to it would reach the
    // letter's own payload.
    Value bad = deepCopy(payload);
    bad.set("categories"_k, 5);
    EXPECT_FALSE(MailData::validBookmark(bad));
    // The category is put back to an accepted one first, so that the province given as text is the
    // only reason left for the refusal.
    bad.set("categories"_k, 1);
    bad.set("province_id"_k, "2");
    EXPECT_FALSE(MailData::validBookmark(bad));
}

TEST(MailTextTest, ANotificationBadgeLightsOnlyWhenTheCountPassesTheLastSeen) {
    TestClient client{{.game = true}};
    client.server().logIn();
    syncPlainPlayer();
    client.frames(2);
    QELMail::resetMail(false);
    // Sends the unread count as the server's badge record, and runs a frame so that it is in place
    // before the badge is asked.
    const auto unread = [&](double count) {
        client.server().pushDeltas({{"BadgeCounts", {{"1", {{"email_unread_inbox", count}}}}}});
        client.frame();
    };
    unread(3);
    // Remembers 3 as seen. Going down to 2 and back to 3 brings nothing new, and only 4 passes the
    // mark. Once lit, the badge goes out through MarkSeenForNotifBadge and not through a falling
    // count.
    MailDataUtil::SaveLastUnreadCountForNotifBadge("inbox");
    unread(2);
    unread(3);
    EXPECT_FALSE(MailDataUtil::ShouldShowNotifBadge());
    unread(4);
    EXPECT_TRUE(MailDataUtil::ShouldShowNotifBadge());
    unread(0);
    EXPECT_TRUE(MailDataUtil::ShouldShowNotifBadge()) << "a lit badge stays lit";
    MailDataUtil::MarkSeenForNotifBadge("inbox");
    EXPECT_FALSE(MailDataUtil::ShouldShowNotifBadge());
    // The server has sent no count for these two mailboxes, and that reads as 0.
    EXPECT_EQ(MailDataUtil::GetLocalBadgeCount("saved", MailDataUtil::BadgeCategory::COUNT), 0);
    EXPECT_EQ(MailDataUtil::GetUnreadCount("notice"), 0);
}

TEST(MailTextTest, TheNewsTabCountsTheUnreadBlogPosts) {
    TestClient client{{.game = true}};
    EXPECT_EQ(MailDataUtil::GetUnreadCount("news"), 0);
    // The news count comes from this state and not from the badge records, and it reads as 0 until
    // the state is set.
    States::GetInstance().set("unreadBlogCount"_k, 2.0);
    EXPECT_EQ(MailDataUtil::GetUnreadCount("news"), 2);
    EXPECT_TRUE(MailDataUtil::ShouldShowNotifBadge()) << "new posts light the news badge";
}

/// A letter shows its sender's avatar box as chat does: the adornment worn, and an invader's enemy portrait.
TEST(MailTextTest, ASendersPortraitIsTheirAvatarBoxOrTheInvadersPortrait) {
    TestClient client{{.game = true}};
    defineSheet("ProfileImages", R"([{"id": 1, "uid": "a", "image": "one.png"}])");
    defineSheet("ProfileImageAdornments", R"([{"id": 1, "image": "laurel.png"}])");
    setFeature("AvatarAdornmentsFeature");
    MailMessage letter;
    // Without an avatar index there is no picture at all, rather than a default one.
    EXPECT_FALSE(MailDataVariant::GetProfilePictureRML(letter)) << "no avatar named";
    letter.profile_image_idx = 1;
    letter.adornment_index = 1;
    const std::string own = MailDataVariant::GetProfilePictureRML(letter)->str();
    EXPECT_NE(own.find("one.png"), std::string::npos);
    EXPECT_NE(own.find("laurel.png"), std::string::npos);

    letter.attachments = Value::list({Value{{"type", "qel/invader"}, {"payload", "{}"}}});
    EXPECT_NE(MailDataVariant::GetProfilePictureRML(letter)->str().find("one.png"), std::string::npos)
        << "the enemy portrait waits for its feature";
    setFeature("KvkEnemyPortraitFeature");
    const std::string invader = MailDataVariant::GetProfilePictureRML(letter)->str();
    // The invader's portrait takes the place of the sender's avatar and is not added beside it.
    EXPECT_EQ(invader.find("one.png"), std::string::npos);
    EXPECT_NE(invader.find(ProfileImages::getInvaderImage(std::nullopt)), std::string::npos);
}

/// A report's body names its event's category by the category's text key, not by the sheet's other texts.
TEST(MailTextTest, AReportBodyNamesItsEventCategoryByTheCategorysTextKey) {
    TestClient client{{.game = true}};
    defineSheet("EventCategory", R"([
        {"id": 1, "uid": "c_crusade", "category": "Crusade", "name": "raw crusade row", "text_key": "team_event_crusade_name"},
        {"id": 2, "uid": "c_blank", "category": "blank", "name": "raw blank row", "text_key": ""}])");
    // The placeholder can only be filled from the attachment's payload, because body_data below is
    // empty.
    platform::TranslationEngine::GetInstance().setText("test_event_report_body", "Ended: {event_category}");
    struct Case {
        std::string_view category;
        std::string body;
    };
    // The category is matched in any case. A row with an empty text key and a category missing
    // from the sheet both fall back to the general word Event, and the sheet's raw name never
    // shows.
    const Case cases[] = {
        {"crusade", "Ended: Crusade"},
        {"CRUSADE", "Ended: Crusade"},
        {"blank", "Ended: Event"},
        {"unknown", "Ended: Event"},
    };
    for (const Case& c : cases) {
        MailMessage report;
        report.body = "stored body";
        report.preview = Value{{"body", "test_event_report_body"}, {"body_data", Value::map()}};
        report.attachments = Value::list(
            {Value{{"type", "qel/report"}, {"payload", json::encode(Value{{"event_category", c.category}})}}});
        EXPECT_EQ(MailData::getBody(report, 1), c.body) << c.category;
        // Without a report type the preview is ignored and the stored body returned.
        EXPECT_EQ(MailData::getBody(report, std::nullopt), "stored body") << "a letter keeps its own body";
    }
}

/// A notice whose kind gives its row no subject of its own, as the kingdom's laws, shows its stored subject, and asks
/// the texts for no key that is not there.
TEST(MailTextTest, ASystemMessageWithoutASubjectOfItsKindShowsItsStoredSubject) {
    TestClient client{{.game = true}};
    platform::TranslationEngine::GetInstance().setText("test_notice_subject", "The laws");
    MailMessage notice;
    notice.subject = "test_notice_subject";
    notice.attachments = Value::list({Value{
        {"type", "qel/help"}, {"report_type", 1}, {"payload", json::encode(Value{{"title", "test_notice_subject"}})}}});
    // The stored subject is itself a text key here, so the result is its text and not the key.
    EXPECT_EQ(MailData::getSubject(notice, 1), "The laws");
    EXPECT_FALSE(client.logged("nil localization key"));
}

} // namespace
} // namespace veldrane
