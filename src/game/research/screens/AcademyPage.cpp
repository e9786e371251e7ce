#include "game/research/screens/AcademyPage.h"

#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/city/City.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchCityTimer.h"

namespace veldrane::AcademyPage {

namespace {

constexpr std::string_view kLocation = "city";

/// The building's page, with one cell for each research tree that the player may open here.
class Page final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        publish("openResearchCategory", [](std::string uid) {
            if (const Ref<City> city = City::current())
                city->openAcademy(uid);
        });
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
            cells += markup(
                AcademyVariant::cell_rml, "academy_" + category->uid(),
                scriptHandler("openResearchCategory", category->uid()), category->text("image"_k),
                localize(category->getName()), localize("academy_category_progress", {{"percent", percent}}),
                locked ? "academy_cell_mark locked" : "academy_cell_mark", locked ? "icon_lock.svg" : "icon_back.svg");
        }
        setMarkup("academy_categories", cells);
    }
};

} // namespace

void Register() {
    Documents::Register<Page>(kScript);
}

} // namespace veldrane::AcademyPage
