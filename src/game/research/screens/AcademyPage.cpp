/*
 * Draws the page of an academy building: the research trees that can be opened in the city and,
 * above them, the groups those trees belong to. setUp publishes the click handlers and draws once;
 * each EmpireResearch notification then draws both lists afresh through showCategories, which
 * hands its filtered trees on to showGroups. The first drawing notes which groups are new before
 * it saves their newest trees as seen, and later drawings reuse that note, so the marks outlive
 * the save.
 */
#include "game/research/screens/AcademyPage.h"

#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/settings/DataCache.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/city/City.h"
#include "game/research/EmpireResearch.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchCityTimer.h"

#include <algorithm>
#include <set>

namespace veldrane::AcademyPage {

namespace {

constexpr std::string_view kLocation = "city";

/// The building's page, with one cell for each research tree that the player may open here.
class Page final : public GeneralBuildingPage {
    // The names published here must match the ones given to scriptHandler in the markup below,
    // since the cells reach their handlers by name. Both are published before the first drawing.
    void setUp() override {
        GeneralBuildingPage::setUp();
        // The research opened here shows this building's work.
        publish("openResearchCategory", [this](std::string uid) {
            // The city is looked up at the moment of the click rather than kept, so a click while
            // there is none does nothing.
            if (const Ref<City> city = City::current())
                city->openAcademy(uid, record().as<SyncedBuilding>());
        });
        // A group opens on its first tree; one that is still locked opens nothing.
        publish("openResearchGroup", [this](std::string uid) {
            // An empty tree stands for three cases at once: an unknown uid, a locked group, and a
            // group without a valid tree. In each of them the click ends without opening anything.
            const ResearchGroup* group = ResearchGroup::GetByUID(uid);
            const auto tree = group && group->isUnlocked() ? group->getMostRecentValidCategoryData() : std::nullopt;
            if (const Ref<City> city = City::current(); city && tree)
                city->openAcademy(tree->uid, record().as<SyncedBuilding>());
        });
        listenTo<EmpireResearch>([this] { showCategories(); });
        showCategories();
    }

    /// The groups that hold a tree newer than the player has seen, marked as new while this page stays open; the
    /// newest tree of each group shown counts as seen from now on.
    void noteNewGroups(const std::vector<const ResearchGroup*>& shown) {
        // Redraws come through here again. Without this stop, isNew would be asked once more after
        // the ids below were saved, and a tree that arrived while the page was open would count as
        // seen.
        if (_noted)
            return;
        _noted = true;
        Value seen = Value::map();
        for (const ResearchGroup* group : shown) {
            // Has to be asked before the save at the end, which stores the newest tree's id under
            // this group's key.
            if (group->isNew())
                _new.insert(group->uid());
            if (const auto latest = group->getLatestCategory())
                seen.set(Key(ResearchGroup::GetGroupCacheKey(group->uid())), latest->id);
        }
        // A group without a latest category adds no key, so with no such category in the shown
        // groups nothing is written.
        if (!seen.empty())
            DataCache::GetInstance().save(ResearchGroup::LOCAL_DATA_NAME, seen);
    }

    // Rebuilds the whole tree list from the current state, then the groups from the same list.
    // Nothing is patched in place, so it can be called at any time after setUp.
    void showCategories() {
        std::vector<const ResearchCategory*> categories;
        for (const auto& [uid, category] : ResearchCategory::GetAvailableByLocation(kLocation)) {
            if (ResearchGroup::IsValidCategory(category))
                categories.push_back(category);
        }
        // Trees are listed from the lowest priority number up. The sort is stable, so trees with
        // equal priority keep the order in which they were collected above.
        stableSort(categories,
                   [](const ResearchCategory* a, const ResearchCategory* b) { return a->priority() < b->priority(); });
        Markup cells;
        for (const ResearchCategory* category : categories) {
            const int percent = ResearchCategory::GetEmpirePercentCategoryCompleted(*category, true);
            // Changes only the mark and its icon: a locked tree keeps its click handler, unlike a
            // locked group, whose handler is left empty.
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
        // A group is kept only if it is known, visible and holds at least one tree from the list
        // below. The row is moved into the result, so everything that reads its categories has to
        // come before that.
        std::vector<std::pair<const ResearchGroup*, ResearchGroup::GroupRow>> groups;
        for (ResearchGroup::GroupRow& row : ResearchGroup::GetSortedGroups()) {
            const ResearchGroup* group = ResearchGroup::GetByUID(row.uid);
            const bool here = std::ranges::any_of(row.categories, [&](const ResearchGroup::CategoryRow& category) {
                return std::ranges::any_of(listed,
                                           [&](const ResearchCategory* shown) { return shown->uid() == category.uid; });
            });
            if (group && here && group->isVisible())
                groups.emplace_back(group, std::move(row));
        }
        std::vector<const ResearchGroup*> shown;
        for (const auto& entry : groups)
            shown.push_back(entry.first);
        // Must run before the rows are built, because they read the new marks from _new.
        noteNewGroups(shown);
        Markup rows;
        for (const auto& [group, row] : groups) {
            const ResearchGroup::Info info = group->getGroupResearchesInfo(true);
            int studying = 0;
            // Zero is only a placeholder until the first running research is met. Taking the
            // minimum against it from the start would leave 0 as the result.
            double soonest = 0;
            for (const double left : info.timeLeft) {
                // Entries without time left are not counted as studied. For times of 0, 500 and
                // 120 the line reports 2 studies and a soonest end of 120.
                if (left <= 0)
                    continue;
                soonest = studying == 0 ? left : std::min(soonest, left);
                ++studying;
            }
            const std::string line =
                studying == 0 ? std::string()
                              : localize("academy_group_studying",
                                         {{"count", studying}, {"time", NumberFormatter::formatTimer(soonest)}});
            // Being locked wins over being new: a group that is both shows only the locked mark,
            // and its new mark appears once a redraw finds it unlocked.
            const bool unlocked = group->isUnlocked();
            const std::string mark = !unlocked                ? localize("academy_group_locked")
                                     : _new.contains(row.uid) ? localize("academy_group_new")
                                                              : std::string();
            rows += markup(
                "<div id='academy_group_{}' class='academy_group{}' onclick='{}'><span class='academy_group_name'>{}"
                "<span id='academy_group_mark_{}' class='academy_group_mark' donttranslate='true'>{}</span></span>"
                "<span class='academy_group_progress'>{}</span>{}<span class='academy_group_studying'>{}"
                "</span></div>",
                row.uid, unlocked ? "" : " locked",
                unlocked ? scriptHandler("openResearchGroup", row.uid) : std::string(), localize(row.name), row.uid,
                mark, localize("academy_group_progress", {{"done", info.completedLevel}, {"total", info.totalLevel}}),
                treeRows(*group, row), line);
        }
        setMarkup("academy_groups", rows);
    }

    /// How far the player has come in each tree of a group that holds more than one, the trees in their order.
    static Markup treeRows(const ResearchGroup& group, const ResearchGroup::GroupRow& row) {
        // With a single tree the group's own progress line is enough, so no extra rows are shown.
        if (row.categories.size() < 2)
            return {};
        // Sorted on a copy, because the row is const here and is still read by the caller.
        std::vector<ResearchGroup::CategoryRow> trees = row.categories;
        stableSort(trees, [](const ResearchGroup::CategoryRow& a, const ResearchGroup::CategoryRow& b) {
            return a.priority < b.priority;
        });
        Markup shown;
        for (const ResearchGroup::CategoryRow& tree : trees) {
            const ResearchGroup::Progress progress = group.getGroupCategoryProgress(tree.uid);
            shown += markup("<span id='academy_group_tree_{}' class='academy_group_tree'>{}</span>", tree.uid,
                            localize("academy_group_tree_progress", {{"name", localize(tree.name)},
                                                                     {"done", progress.completedLevel},
                                                                     {"total", progress.totalLevel}}));
        }
        return markup("<span class='academy_group_trees'>{}</span>", shown);
    }

    // Set by the first drawing and not reset, so the new marks are settled once for each opening
    // of the page.
    bool _noted = false;
    // The uids of the groups found new at the first drawing; showGroups looks them up on each
    // redraw.
    std::set<std::string> _new;
};

} // namespace

void Register() {
    Documents::Register<Page>(kScript);
}

} // namespace veldrane::AcademyPage
