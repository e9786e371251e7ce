/*
 * Checks city and empire buffs from their synced records to the boost list the player sees.
 * Records set a buff's start and end, province extensions are added to the end on the client, and
 * the clock makes buffs run out and tells listeners. The shield has two paths of its own: the
 * reasons against it, taken from local data before the server is asked, and a price by the hour
 * that depends on the truce already running. The list tests open the page and read its rows, so
 * they cover filtering, order and the text for the time left.
 */
#include "CityFixture.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/Building.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/buffs/CityTruce.h"
#include "game/city/buffs/EmpireBuff.h"

namespace veldrane {
namespace {

class BuffTest : public CityFixture {
protected:
    // The uid must already have a row in the buff sheet, since the result of the lookup is used
    // unchecked. The record goes in before the buff is fetched, because the buff is found through
    // it.
    static Ref<CityBuff> start(std::string_view uid, double endTime) {
        const int id = Buff::GetByUID(uid)->id();
        syncRecord("citybuff", SyncedData::MakeKey(1, id),
                   {{"status", 1}, {"start_time", kNow}, {"end_time", endTime}});
        return CityBuff::GetByBuffId(id);
    }
    // The extension lives on the province and not on the buff, so one call affects the running
    // city buffs together.
    static void extend(double start, double end, double duration) {
        syncRecord("Province", "1",
                   {{"buff_ext_start_ts", start}, {"buff_ext_end_ts", end}, {"buff_ext_duration", duration}});
    }
    // Results land in the two members and are not reset between calls, so a test that asks twice
    // must know what the first call left behind.
    void askForShield() {
        CityBuff::meetTruceRequirements([this](const Texts& given) { reasons = given; }, [this] { ++failures; });
        client.frame();
    }

    // Empty means that no answer came, which differs from an answer without reasons. The failed
    // check below depends on that difference.
    std::optional<Texts> reasons;
    int failures = 0;
};

TEST_F(BuffTest, ListenersHearABuffExpire) {
    defineRow("Buff", {{"id", 50}, {"uid", "buff_wide"}, {"scope", "empire"}, {"stack", Value::list({"wide"})}});
    syncRecord("EmpireBuff", "50", {{"status", 1}, {"end_time", kNow + 10}});
    const Ref<CityBuff> shield = start("buff_truce", kNow + 10);
    std::vector<bool> heard;
    const Connection first = shield->_addUpdateListener([&](CityBuff& buff) { heard.push_back(buff.isActive()); });
    const Connection second = EmpireBuff::_addClassListener([&] { heard.push_back(Buff::HasActiveBuff("buff_wide")); });
    EXPECT_EQ(CityBuff::GetActiveTruce().buff, Buff::GetByUID("buff_truce"));
    EXPECT_TRUE(EmpireBuff::all_buffs_by_stack().contains("wide"));

    // Both buffs end at 10, so one skip passes both ends.
    client.skip(12);
    // Each listener is called once, and by then its buff already counts as inactive.
    EXPECT_THAT(heard, testing::ElementsAre(false, false));
    // The remaining time is not held at zero: 10 - 12 gives -2, so callers must expect negative
    // values.
    EXPECT_EQ(Buff::GetBuffRemainingTime("buff_truce"), -2);
    // A stack that has had a buff gives an empty list once the buff is over, while an unknown
    // stack gives no value at all.
    EXPECT_TRUE(CityBuff::GetBuffsByStack("truce").value().empty());
    EXPECT_FALSE(CityBuff::GetBuffsByStack("other"));
    EXPECT_TRUE(EmpireBuff::all_buffs_by_stack().empty());
}

TEST_F(BuffTest, GiftsAreListedApart) {
    defineRow("Buff", {{"id", 50}, {"uid", "buff_gift"}, {"type", "Altar"}, {"category", "gift"}});
    start("buff_gift", kNow + 10);
    // The gift has the type Altar, but its category keeps it out of the lookup by type.
    EXPECT_FALSE(CityBuff::GetBuffInType(CityBuff::kTypeAltar));
    client.skip(20);
    // The gift ended at 10 and is still listed at 20, so this list is not limited to running
    // buffs.
    EXPECT_EQ(CityBuff::GetGiftBuffs().size(), 1u);
}

TEST_F(BuffTest, AnExtensionCountsOnceAndOnlyWhatTheServerHasNotAdded) {
    const Ref<CityBuff> buff = start("buff_truce", kNow + 100);
    const Ref<CityBuff> permanent = start("buff_build_speed_10", Buff::kPermanentBuffExpireTime);
    // Sent twice on purpose: the same extension must add its 40 seconds once, giving 140 and not
    // 180. The permanent buff must stay permanent.
    extend(kNow, kNow + 40, 40);
    extend(kNow, kNow + 40, 40);
    EXPECT_EQ(buff->getEndTime(), kNow + 140);
    EXPECT_TRUE(permanent->isPermanentBuff());

    // The server has already put 20 of the 40 seconds into the new end of 120. The client adds the
    // other 20 and arrives at 140 again.
    syncRecord("citybuff", buff->key(),
               {{"end_time", kNow + 120}, {"last_ext_start_ts", kNow}, {"last_ext_duration", 20}});
    EXPECT_EQ(buff->getEndTime(), kNow + 140);
}

TEST_F(BuffTest, ANewEndTimeOutlastsAnEarlierExtension) {
    const Ref<CityBuff> buff = start("buff_truce", kNow + 100);
    extend(kNow, kNow + 40, 40);
    // This window closed ten seconds before the buff began, so it adds nothing and the end falls
    // back to 100.
    extend(kNow - 50, kNow - 10, 40);
    EXPECT_EQ(buff->getEndTime(), kNow + 100);
    syncRecord("citybuff", buff->key(), {{"end_time", kNow + 500}});
    // Changes an unrelated field, to show that the new end of 500 is not overwritten by one worked
    // out earlier.
    syncRecord("citybuff", buff->key(), {{"used", 1}});
    EXPECT_EQ(buff->getEndTime(), kNow + 500);
}

TEST_F(BuffTest, KnownReasonsAgainstAShieldSpareTheRequest) {
    // Both facts are in the client's own records, so both reasons are reported together and the
    // server is not asked.
    syncRecords(R"({"city": {"1": {"is_king": true}}, "captured_hero": {"3": {}}})");
    askForShield();
    EXPECT_EQ(reasons, (Texts{"userinventory_truce_king_disallowed", "buff_captured_hero"}));
    EXPECT_EQ(client.server().count("city/has_defensive_reinforcement"), 0);
}

TEST_F(BuffTest, AFailedShieldCheckIsReportedAndAllowsNothing) {
    askForShield();
    // A failed request must not look like permission: the failure callback runs, and the reasons
    // stay unset instead of becoming an empty list.
    client.server().next("city/has_defensive_reinforcement").fail("error_title");
    client.frame();
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(reasons);

    askForShield();
    client.server().next("city/has_defensive_reinforcement").answer("2");
    client.frame();
    EXPECT_EQ(reasons, Texts{"buff_reinforcements_present"});
}

TEST_F(BuffTest, TheFuelShieldIsPricedByTheHour) {
    // Without the stronghold's record there is no price, so the level has to be synced before the
    // table is run.
    EXPECT_FALSE(CityTruceCost::GetCostFor(3, 1));
    syncBuilding(1, Building::kStrongholdUid, 5);
    // The hours are the total wanted, not an addition: with two left, asking for two buys nothing
    // and gives no price. Prolonging the same tier costs 20 favor, against 100 for a new shield.
    // Hours left on tier 2 do not count towards tier 1, so that case pays in full. 25 hours are
    // beyond what is sold.
    const struct {
        int runningTier;
        double hoursLeft;
        int hours;
        std::optional<CountMap> price;
    } cases[] = {
        {1, 0, 3, CountMap{{"cur_favor", 100}, {"cur_food", 400}}},
        {1, 2, 5, CountMap{{"cur_favor", 20}, {"cur_food", 600}}},
        {1, 2.5, 4, CountMap{{"cur_favor", 20}, {"cur_food", 250}}},
        {2, 5, 1, CountMap{{"cur_favor", 100}, {"cur_food", 100}}},
        {1, 2, 2, std::nullopt},
        {1, 0, 25, std::nullopt},
    };
    for (const auto& [tier, hoursLeft, hours, price] : cases) {
        syncRecord("CityTruce", "1", {{"tier", tier}, {"end_ts", kNow + hoursLeft * 3600}});
        EXPECT_EQ(CityTruceCost::GetCostFor(hours, 1), price) << hoursLeft << " to " << hours;
    }
    syncCityBonuses({{"tier_1_peace_shield_cost_reduction_multiplicative", 0.5}});
    // The bonus divides the price: 100 / 1.5 is 66.7, which becomes 67 for favor and food alike.
    // The last case left no time on the truce, so this is a new shield.
    EXPECT_EQ(CityTruceCost::GetCostFor(1, 1), (CountMap{{"cur_favor", 67}, {"cur_food", 67}}));
    EXPECT_EQ(CityTruceCost::GetAllPossibleCosts(1).order.at("cur_wood"), 3);
}

TEST_F(BuffTest, TheBoostListOrdersACategoryAsTheBuffListsDo) {
    // Two boosts of one display category, each started by an item of its own type. The list's first category keeps
    // them in view however many boosts the sample holds.
    for (const auto& [id, uid, name, priority] : {std::tuple{61, "buff_t_first", "buff_display_cat_war", 1},
                                                  std::tuple{62, "buff_t_second", "buff_display_cat_city", 2}}) {
        defineRow("Buff", {{"id", id},
                           {"uid", uid},
                           {"type", uid},
                           {"category", "War"},
                           {"scope", "city"},
                           {"priority", priority},
                           {"buff_name", name}});
        defineRow("FavorItem",
                  {{"id", 9000 + id}, {"uid", std::string("pi_") + uid}, {"type", uid}, {"buff_uid", uid}});
    }
    // Loads the page afresh on each call, so the order follows the current settings, and keeps
    // just the rows of the two boosts defined here. Closing it again lets the next call start
    // clean.
    const auto rows = [this] {
        PageView::LoadModal("buff_main");
        client.frame();
        std::vector<std::string> names;
        for (const std::string& row : screen.childTexts("boosts"))
            for (const char* name : {"War", "City"})
                if (row.starts_with(std::string(name) + " "))
                    names.emplace_back(name);
        Popup::CloseAll();
        client.frame();
        return names;
    };
    EXPECT_THAT(rows(), testing::ElementsAre("War", "City"));
    // With the sorting feature and a display order above 0, the higher priority leads.
    setFeature("PrioritySortingFeature");
    setConstant("MISC", "BUFF_DISPLAY_ORDER", "1");
    EXPECT_THAT(rows(), testing::ElementsAre("City", "War"));
}

TEST_F(BuffTest, TheBoostListShowsOnlyRunningShownBoostsWithWhatTheyHaveLeft) {
    defineRow("Buff", {{"id", 70}, {"uid", "buff_t_hidden"}, {"category", "City"}, {"scope", "city"}, {"hide", 1}});
    defineRow("Buff", {{"id", 71}, {"uid", "buff_t_gift"}, {"category", "gift"}, {"scope", "city"}});
    defineRow("Buff", {{"id", 72},
                       {"uid", "buff_t_empire"},
                       {"category", "War"},
                       {"scope", "empire"},
                       {"buff_name", "buff_truce_name"}});
    start("buff_t_hidden", kNow + 100);
    start("buff_t_gift", kNow + 100);
    start("buff_lock_hero_name", kNow + 100);
    // Its status is still 1, but its end lies a second in the past, and that alone keeps it off
    // the list.
    start("buff_food_production_25", kNow - 1);
    start("buff_build_speed_10", Buff::kPermanentBuffExpireTime);
    const Ref<CityBuff> writ = start("buff_open_packs", kNow + 100);
    // With a limit on uses, the row counts those instead of the time: 5 - 2 leaves 3, although 100
    // seconds remain.
    syncRecord("citybuff", writ->key(), {{"max_uses", 5}, {"used", 2}});
    syncRecord("EmpireBuff", "72", {{"buff_id", 72}, {"status", 1}, {"end_time", kNow + 90}});

    screen.open("buff_popup.rml");
    client.frame();
    EXPECT_FALSE(screen.find("boost_buff_t_hidden")) << "hidden";
    EXPECT_FALSE(screen.find("boost_buff_t_gift")) << "a gift is no display category";
    EXPECT_FALSE(screen.find("boost_buff_lock_hero_name")) << "nor is a hero's";
    EXPECT_FALSE(screen.find("boost_buff_food_production_25")) << "ended";
    EXPECT_EQ(screen.text("boost_buff_build_speed_10/time"), "Permanent");
    EXPECT_EQ(screen.text("boost_buff_open_packs/time"), "3 uses left");
    EXPECT_EQ(screen.text("boost_buff_t_empire/time"), "01:30 left") << "the empire's boosts are listed too";
    EXPECT_FALSE(screen.isVisible("boost_buff_t_empire/extend")) << "no item gives it";
    EXPECT_TRUE(screen.isVisible("boost_buff_build_speed_10/extend"));

    // Once they run out, the list says that none runs.
    syncRecord("citybuff", SyncedData::MakeKey(1, Buff::GetByUID("buff_build_speed_10")->id()),
               {{"end_time", kNow + 5}});
    // Passes the ends at 5, 90 and 100. The permanent boost had to be given an end first, or the
    // list could not become empty.
    client.skip(120);
    EXPECT_FALSE(screen.find("boost_buff_open_packs"));
    EXPECT_FALSE(screen.find("boost_buff_t_empire"));
    EXPECT_TRUE(screen.isVisible("no_boosts"));
}

} // namespace
} // namespace veldrane
