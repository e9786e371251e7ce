/*
 * Checks the markup that the alliance management pages are built from, first as strings and then
 * as laid-out elements. The fixture logs a client in against a scripted server and pushes an
 * alliance record, which the renaming formatter reads back although no test passes it in. Many
 * checks look for exact fragments in what a formatter returns; those about position, classes and
 * set attributes open a page through the screen helper and ask its elements.
 */
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "game/alliance/screens/AllianceManagementVariants.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "support/PlainPlayer.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// A plain substring search, so a fragment matches only with the same attribute order, quotes and
// spaces that the formatter writes.
bool contains(const Markup& rml, std::string_view part) {
    return rml.str().find(part) != std::string::npos;
}

class AllianceManagementTest : public testing::Test {
protected:
    // Login and player record come before the alliance message, and the two frames let the client
    // take that message in before a test body reads the alliance.
    AllianceManagementTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.server().pushMessage("alliance",
                                    {{"alliance_id", 4}, {"name", "North"}, {"tag", "NRT"}, {"member_rank", 5}});
        client.frames(2);
    }

    // Declared before the screen, which is built from it: members are initialised in this order
    // and destroyed in reverse.
    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(AllianceManagementTest, TheFoundingSectionStartsDisabledWithItsLimitsAndCost) {
    using namespace AllianceManageInvitesNoallianceVariant;
    // A cost of 0 puts the hide class on the cost box, while the 500 below leaves it off and
    // prints the number.
    const Markup free = formatAllianceCreateRML({.outer_div_class = "block", .inner_div_class = "bold", .cost = 0});
    EXPECT_TRUE(contains(free, "class='cost_box hide'"));
    const Markup paid = formatAllianceCreateRML({.emblem = "emblem_2.svg", .cost = 500});
    EXPECT_TRUE(contains(paid, "<img src='favor.png'/><span id='instant_build_favor_cost'>500</span>"));
    EXPECT_FALSE(contains(paid, "cost_box hide"));
    EXPECT_TRUE(contains(paid, "id='create_btn' class='button primary disabled ignore-clicks'"));
    EXPECT_TRUE(contains(paid, "id='name_field' type='text' class='field' inputtype='ascii' maxlength='20'"));
    EXPECT_TRUE(contains(paid, "id='tag_field' type='text' class='field' inputtype='ascii' maxlength='4'"));
    EXPECT_TRUE(contains(paid, "<span id='name_char_limit'>20 </span>"));
    EXPECT_TRUE(contains(paid, "<span id='tag_char_limit'>4 </span>"));
    EXPECT_TRUE(contains(paid, "id='result_name_icon' src='mark_x.png' class='result_icon hide'"));
    // 20 allowed less 3 typed leaves 17, and the trailing space belongs to the result. The two
    // variants each have a counter function; the using directive reaches the first, so the second
    // is named in full.
    EXPECT_EQ(buildCharCounter(3, 20), "17 ");
    EXPECT_EQ(AllianceEditAllianceVariant::buildCharCounter(3, 20), "17 ");
    EXPECT_TRUE(ShouldCheckForAllianceUnlockBonus("create", "create"));
    EXPECT_FALSE(ShouldCheckForAllianceUnlockBonus("invites", "create"));
}

TEST_F(AllianceManagementTest, ACounterIsFollowedByItsLabelAfterTheCountsOwnSpaceAlone) {
    screen.open("alliance_noalliance.rml");
    for (const std::string_view id : {"name_char_limit", "tag_char_limit"}) {
        SCOPED_TRACE(id);
        const Ref<rml::Element> count = screen.find(id);
        const Ref<rml::Element> label = count->GetNextSibling();
        ASSERT_TRUE(label);
        // The markup holds a space after each number, but the text read here comes without it, so
        // the gap to the label has to be measured from the boxes below.
        EXPECT_EQ(screen.text(id), id == "name_char_limit" ? "20" : "4");
        const RectF number = count->GetRenderedBounds();
        const RectF words = label->GetRenderedBounds();
        // A count of zero width would let the position check pass with no number on the page.
        ASSERT_GT(number.size.w, 0);
        // The count ends in a space of its own; any room between the two boxes would be a second one.
        EXPECT_NEAR(words.left(), number.left() + number.size.w, 0.5);
        EXPECT_NEAR(words.top(), number.top(), 0.5) << "one line";
    }
}

TEST_F(AllianceManagementTest, TheRenamingSectionHoldsTheAlliancesNameAndTag) {
    // Only the two length limits are passed in; North and NRT come from the alliance record the
    // fixture pushed.
    const Markup details = AllianceEditAllianceVariant::formatAllianceDetailsRML(20, 4);
    EXPECT_TRUE(contains(details, "<div class='bold'><val>(NRT) North</val></div>"));
    EXPECT_TRUE(contains(details, "id='alliance_name' type='text' class='field' inputtype='ascii' maxlength='20' "
                                  "value='North'"));
    EXPECT_TRUE(contains(details, "value='NRT'"));
    EXPECT_TRUE(contains(details, "<div class='hide'>[NRT]</div>"));
    // North has 5 letters, so the counter opens at 20 - 5 = 15 rather than at the full limit.
    EXPECT_TRUE(contains(details, "<span id='name_counter'>15 </span>"));
    // The renaming page has no filter of its own: its inputs only hand their text on.
    EXPECT_TRUE(
        contains(details, "onblur='willFinishEditing(event)' onchange='trackTextChange(event, updateNameText)'"));
    EXPECT_FALSE(contains(details, "filterNonASCIIText"));
    EXPECT_TRUE(contains(AllianceManageInvitesNoallianceVariant::formatAllianceCreateRML({}),
                         "ontextinput='filterNonASCIIText()'"));
}

TEST_F(AllianceManagementTest, MemberRowsAndEmblemsCarryTheirIdsAndActions) {
    const Markup row = AllianceTransferLeadershipVariant::formatMemberRML(
        {.member_id = 55, .name = "Osric <b>", .image_index = 1, .adornment_index = 2, .rank = 3});
    EXPECT_TRUE(contains(row, "onclick='selectMember(55)'"));
    EXPECT_TRUE(contains(row, "alliance_crownrank3_icon.png"));
    EXPECT_TRUE(contains(row, "automationid='alliance_transfer_leadership_1'"));
    EXPECT_TRUE(contains(row, "Osric &lt;b&gt;")) << "names go in escaped";
    EXPECT_TRUE(contains(AllianceMembersVariant::member_trade_rml(), "id='trade_button' class='button compact' "
                                                                     "automationid=''>cplayerslist_trade"));

    const StaticData* emblem = StaticData::FindClass("AllianceStaticEmblem")->Get(2);
    ASSERT_TRUE(emblem);
    EXPECT_EQ(AllianceEmblem::GetStaticEmblemRML(emblem, "pick", "chooseEmblem(2)").str(),
              "<img class='pick' src='emblem_2.svg' onclick='chooseEmblem(2)'/>");
    // Without an emblem the tag keeps its class but loses both source and click handler, even
    // though a handler is passed.
    EXPECT_EQ(AllianceEmblem::GetEmblemRML(nullptr, "pick", "chooseEmblem(2)").str(), "<img class='pick'/>");
    const int random = AllianceEmblem::GetRandomStaticEmblemID();
    // The value is random, so only its range is checked, with both ends allowed.
    EXPECT_GE(random, 1);
    EXPECT_LE(random, 6);

    const Ref<UIDocument> page = screen.openMarkup(
        "<div id='cells'><img id='emblem'/><div id='a'/><div id='b'/><div id='c'/><div id='d'/><div id='e'/>"
        "<div id='trade_tip' class='hide'/></div>");
    const Ref<rml::Element> image = page->GetElementById("emblem");
    // The class argument may hold several names split by spaces: from "pick big", big is set as a
    // class by itself.
    AllianceEmblem::configureEmblem(*image, emblem, "pick big", {});
    EXPECT_EQ(image->GetAttribute("src"), "emblem_2.svg");
    EXPECT_TRUE(image->IsClassSet("big"));
    EXPECT_EQ(image->GetAttribute("onclick"), "") << "no handler, no click";

    // The five siblings are handled one after the other, and the light background lands on the
    // first, third and fifth.
    std::vector<bool> light;
    for (const char* id : {"a", "b", "c", "d", "e"}) {
        AllianceMembersVariant::setDarkClasses(*page->GetElementById(id));
        light.push_back(page->GetElementById(id)->IsClassSet("chart_background_light"));
    }
    EXPECT_EQ(light, (std::vector<bool>{true, false, true, false, true}));
    AllianceMembersVariant::unsetDarkClasses(*page->GetElementById("a"));
    EXPECT_FALSE(page->GetElementById("a")->IsClassSet("chart_background_light"));

    // The tip starts hidden in the markup, so the reinforce context shows that loading leaves it
    // alone, before the trade context takes the class off.
    AllianceMembersVariant::onLoad(*page, {{"context", "reinforce"}});
    EXPECT_TRUE(page->GetElementById("trade_tip")->IsClassSet("hide"));
    AllianceMembersVariant::onLoad(*page, {{"context", "trade"}});
    EXPECT_FALSE(page->GetElementById("trade_tip")->IsClassSet("hide"));
}

} // namespace
} // namespace veldrane
