#include "game/alliance/AllianceGroup.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

/// An alliance forms a group from its page, and the group's page tells each member alliance's size and power from
/// that alliance's own record.
TEST(AllianceGroupJourney, AGroupFormedFromTheAlliancePageShowsEachMembersPower) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    ASSERT_TRUE(foundAlliance(journey.client, screen, "Night Owls", "OWL"));
    ASSERT_TRUE(showsSoon(journey.client, screen, "group_button"));
    screen.tap("group_button");
    ASSERT_TRUE(showsSoon(journey.client, screen, "create_button"));
    screen.type("group_name_field", "Moonwatch");
    screen.type("group_tag_field", "MNW");
    screen.tap("create_button");
    ASSERT_TRUE(journey.client.runUntil([] { return !AllianceGroup::GetAll().empty(); }, kPatience));
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            const std::vector<std::string> rows = screen.childTexts("member_list");
            return rows.size() == 1 && rows.front().find("1 members · Power") != std::string::npos;
        },
        kPatience))
        << testing::PrintToString(screen.childTexts("member_list"));
    journey.client.frames(3);
    screen.shoot("alliance_group_members");
}

} // namespace
} // namespace veldrane
