#include "game/research/screens/AcademyPage.h"

#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/city/City.h"
#include "game/research/EmpireResearch.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchCityTimer.h"

#include <algorithm>

namespace veldrane::AcademyPage {

namespace {

constexpr std::string_view kLocation = "city";

/// The building's page, with one cell for each research tree that the player may open here.
class Page final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // The research opened here shows this building's work.
        publish("openResearchCategory", [this](std::string uid) {
            if (const Ref<City> city = City::current())
                city->openAcademy(uid, record().as<SyncedBuilding>());
        });
        listenTo<EmpireResearch>([this] { showCategories(); });
        showCategories();
    }

    void showCategories() {
        std::vector<const ResearchCategory*> categories;
        for (const auto& [uid, category] : ResearchCategory::GetAvailableByLocation(kLocation)) {
            if (ResearchGroup::IsValidCategory(category))
                categories.push_back(category);
        }
        stableSort(categories,
                   [](const ResearchCategory* a, const ResearchCategory* b) { return a->priority() < b->priority(); });
        Markup cells;
        for (const ResearchCategory* category : categories) {
            const int percent = ResearchCategory::GetEmpirePercentCategoryCompleted(*category, true);
            const bool locked = category->isLocked();
            // A tree's cell bears the tree's own uid: the guidance of a research quest finds the cell by it.
            cells += markup(
                AcademyVariant::cell_rml, category->uid(), scriptHandler("openResearchCategory", category->uid()),
                category->text("image"_k), localize(category->getName()),
                localize("academy_category_progress", {{"percent", percent}}),
                locked ? "academy_cell_mark locked" : "academy_cell_mark", locked ? "icon_lock.svg" : "icon_back.svg");
        }
        setMarkup("academy_categories", cells);
        showGroups(categories);
    }

    /// Above the trees, how far the player has come in each group that holds one of them, and what it studies now.
    void showGroups(const std::vector<const ResearchCategory*>& listed) {
        Markup rows;
        for (const ResearchGroup::GroupRow& row : ResearchGroup::GetSortedGroups()) {
            const ResearchGroup* group = ResearchGroup::GetByUID(row.uid);
            const bool here = std::ranges::any_of(row.categories, [&](const ResearchGroup::CategoryRow& category) {
                return std::ranges::any_of(listed,
                                           [&](const ResearchCategory* shown) { return shown->uid() == category.uid; });
            });
            if (!group || !here)
                continue;
            const ResearchGroup::Info info = group->getGroupResearchesInfo(true);
            int studying = 0;
            double soonest = 0;
            for (const double left : info.timeLeft) {
                if (left <= 0)
                    continue;
                soonest = studying == 0 ? left : std::min(soonest, left);
                ++studying;
            }
            const std::string line =
                studying == 0 ? std::string()
                              : localize("academy_group_studying",
                                         {{"count", studying}, {"time", NumberFormatter::formatTimer(soonest)}});
            rows += markup(
                "<div id='academy_group_{}' class='academy_group'><span class='academy_group_name'>{}</span>"
                "<span class='academy_group_progress'>{}</span><span class='academy_group_studying'>{}"
                "</span></div>",
                row.uid, localize(row.name),
                localize("academy_group_progress", {{"done", info.completedLevel}, {"total", info.totalLevel}}), line);
        }
        setMarkup("academy_groups", rows);
    }
};

} // namespace

void Register() {
    Documents::Register<Page>(kScript);
}

} // namespace veldrane::AcademyPage
