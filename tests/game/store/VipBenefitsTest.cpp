/*
 * Checks how the benefits of a VIP level become table rows. The ordered benefits are grouped by
 * kind, the loader hands each row to a callback, and the default formatter then fills a single row
 * built by hand.
 */
#include "framework/ui/views/ViewModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/store/banners/PermanentVipBenefitsHelper.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(VipBenefits, ALevelListsItsNewBenefitsFirstThenTheHighlightedOnesWithTheirChange) {
    TestClient client{{.game = true}};
    const VipHighlightedBenefits benefits = GetOrderedHighlightBonusesForLevel(3);
    struct Row {
        VipBenefitEnum type;
        std::string uid;
        std::optional<double> delta;
        int templateId;
    };
    std::vector<Row> rows;
    const Ref<ViewModel> table = make<ViewModel>();
    PermanentVipBenefitsHelper::LoadNewBenefits(
        *table, benefits, [&rows](ViewModel& row, const NamedBonus*, const VipBenefitRow& data) {
            rows.push_back({data.type_id, data.benefit_name, data.delta_value, row.get("template_id"_k).integer()});
        });
    // Stops here on a wrong count, because the checks below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, VipBenefitEnum::UNIQUE);
    EXPECT_EQ(rows[0].uid, "open_all_chests");
    EXPECT_EQ(rows[1].type, VipBenefitEnum::ALWAYS_HIGHLIGHT);
    EXPECT_EQ(rows[1].uid, "instant_construction_speedup");
    // The change is optional, and comparing it with 60 also fails when it is absent.
    EXPECT_EQ(rows[1].delta, 60);

    // The default row shows the change as its value and the full value in its title.
    const NamedBonus* instant = NamedBonus::GetByUID("instant_construction_speedup");
    ASSERT_TRUE(instant);
    const Ref<ViewModel> row = make<ViewModel>();
    // The formatter fills children that exist already. Leaving out row_num_txt tests that it
    // neither needs nor creates that one.
    for (const char* id : {"row_icon", "row_title_txt", "benefit_num"})
        row->addChild(id, make<ViewModel>());
    PermanentVipBenefitsHelper::FormatNewBenefitRow(*row, instant, benefits.at(VipBenefitEnum::ALWAYS_HIGHLIGHT)[0]);
    EXPECT_EQ(row->child("row_icon").get("src"_k).text(), "icon_speedup.svg");
    // The expected text comes from the formatter given 60, the change, so this pins which number
    // and options are used, not the wording.
    EXPECT_EQ(row->child("benefit_num").get("text"_k).text(),
              PermanentVipBenefitsHelper::FormatValue(*instant, "instant_construction_speedup", 60,
                                                      {.no_construction_addition = true, .construction_plus = true}));
    EXPECT_FALSE(row->findChild("row_num_txt")) << "a row without the element gets no value there";
}

} // namespace
} // namespace veldrane
