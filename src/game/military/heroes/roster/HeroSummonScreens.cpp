/*
 * Shows the summons on offer as a list with recruit buttons, and runs the popup that makes the
 * draws. build() creates the headings and rows and remembers them, refresh() writes the changing
 * amounts and button states into them, and rebuildIfChanged() starts over when the offer differs.
 * The buttons hand the summon's id to HeroSummon. The popup reads its action and ids from its
 * parameters, asks the server unless the draw is fake, lists the prizes, and calls the finish
 * callback once it closes.
 */
#include "game/military/heroes/roster/HeroSummonScreens.h"

#include "base/Markup.h"
#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "game/city/empire/ActionCount.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/roster/HeroSummon.h"

#include <fmt/core.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace veldrane::HeroSummonScreens {

namespace {

// The order on the page. Both offered() and build() walk this array, so their sequences can be
// compared.
constexpr std::string_view kCategories[] = {HeroSummon::CATEGORY_BOSSES, HeroSummon::CATEGORY_GEAR,
                                            HeroSummon::CATEGORY_CARDS};

/// Whether the summon's free draw may be taken now: one is left in the window and no cooldown runs.
bool freeDrawNow(const HeroSummon& summon) {
    const ActionCount* action = summon.getFreeActionCount();
    // A summon without a free action has no free draw to take.
    if (!action)
        return false;
    // The player's own counter decides when there is one, as it knows the draws used and the
    // cooldown.
    if (const Ref<EmpireActionCount> counter = EmpireActionCount::Get(action->id()))
        return counter->canUse();
    // Without a counter only the action's limit tells: unlimited or 1 and above allows the draw, 0
    // does not.
    return action->getLimit() == ActionCount::kUnlimited || action->getLimit() >= 1;
}

/// How long until the summon's next free draw: none while one may be taken now, nothing where no counter tells.
std::optional<double> freeDrawWait(const HeroSummon& summon) {
    const ActionCount* action = summon.getFreeActionCount();
    const Ref<EmpireActionCount> counter = action ? EmpireActionCount::Get(action->id()) : nullptr;
    if (!counter || freeDrawNow(summon))
        return std::nullopt;
    // The day's draws spent wait for the day's end; one left waits out the pause after the last.
    return counter->getNumberOfActionsLeft() <= 0 ? action->getRemainingDuration() : counter->getRemainingCooldown();
}

// Rounds up, so that a wait of 0.4 seconds still reads 00:00:01 and not zero. 3661.2 becomes 3662
// and reads 01:01:02. Hours are not folded into days: 90000 reads 25:00:00. The seconds must be
// finite, as the cast to int has no defined result for infinity.
std::string clockText(double seconds) {
    const int whole = static_cast<int>(std::ceil(seconds));
    return fmt::format("{:02}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string waitText(double seconds) {
    return localize("hero_summon_free_wait", {{"time", clockText(seconds)}});
}

/// Makes the draws that it was opened for, and shows what each gave. A fake draw shows the hero it names and asks
/// nothing of the server.
class RecruitPopup final : public DocumentController {
    void onLoad() override {
        setLocalizedText("title", "hero_summon_recruit_title");
        // OK stays hidden until showFake() or showPrizes() has a result to confirm. The close
        // button works meanwhile and takes the same way out through finish(), so the callback runs
        // for either button.
        hide("ok");
        onClick("ok", [this] { finish(); });
        onClick("close", [this] { finish(); });
        const std::string action = param("action"_k).text();
        if (action == "recruitFake") {
            showFake(param("hero_id"_k).integer());
            return;
        }
        setLocalizedText("result", "hero_summon_drawing");
        // The popup's action parameter is sent on as the server's action, so each kind of real
        // draw shares this one request. A failed request ends in close() and not in finish(), so
        // the finish callback does not run then.
        netWaitRequest({.controller = "hero_summon",
                        .action = action,
                        .params = {{"hero_summon_id", param("hero_summon_id"_k)}},
                        .callback = guard([this](const Value& answer) { showPrizes(answer["prizes"_k]); }),
                        ._onError = guard([this](const NetError&) { close(); })});
    }

    void showFake(int heroId) {
        // An id without a definition still gives a popup that can be confirmed, with an empty name
        // and no picture.
        const CustomHeroDefinition* hero = CustomHeroDefinition::Get(heroId);
        setLocalizedText("result", "hero_summon_fake", {{"name", hero ? localize(hero->getName()) : std::string()}});
        if (hero)
            append("prizes", markup("<div class='prize'><img src='{}'/></div>", hero->getImage()));
        show("ok");
    }

    void showPrizes(const Value& prizes) {
        setLocalizedText("result", "hero_summon_result");
        for (const Value& prize : prizes.items()) {
            // A prize whose uid names no known item keeps its row: the picture is empty and the
            // uid stands in for the name.
            const FavorItem* item = FavorItem::GetByUID(prize["uid"_k].text());
            // The element ids repeat in each prize row, so they are set through the subtree of the
            // row just added.
            const Subtree row =
                append("prizes", markup("<div class='prize'><img id='icon'/> <span id='prize_name'/></div>"));
            row.setImage("icon", item ? item->getImage() : std::string());
            row.setText("prize_name", localize("hero_summon_prize",
                                               {{"count", comma_format(prize["count"_k].number())},
                                                {"name", item ? localize(item->getName()) : prize["uid"_k].text()}}));
        }
        show("ok");
    }

    void finish() {
        // Read before close(), so that nothing is asked of the popup afterwards; the callback then
        // runs with the popup already closed.
        const Value onFinish = param("on_finish"_k);
        close();
        if (onFinish.isFunction())
            onFinish();
    }
};

// The view declares nothing of its own, since RecruitPopup fills the document.
ViewDeclaration noElements() {
    return {};
}

} // namespace

// The view and the document take their names from the same constant, which ties RecruitPopup to
// the file that the view loads. This has to run before the popup is first opened.
void Register() {
    MVCView::Register(HeroSummon::kRecruitPopup, noElements);
    Documents::Register<RecruitPopup>(MVCView::GetViewFilename(HeroSummon::kRecruitPopup) + ".rml");
}

// Must list the summons in the order in which build() adds its rows, or rebuildIfChanged() would
// see a difference each time and rebuild the list for nothing.
std::vector<const HeroSummon*> SummonList::offered() {
    std::vector<const HeroSummon*> all;
    for (const std::string_view category : kCategories) {
        std::vector<const HeroSummon*> summons = HeroSummon::GetActive(category);
        HeroSummon::Sort(summons);
        all.insert(all.end(), summons.begin(), summons.end());
    }
    return all;
}

// Compares the record pointers in sequence, so a summon added, removed or moved triggers a
// rebuild. It needs an earlier build(), whose element and callback it uses again.
void SummonList::rebuildIfChanged() {
    std::vector<const HeroSummon*> shown;
    for (const Row& row : _rows)
        shown.push_back(row.summon);
    if (shown != offered())
        build(_list, _onFinish);
}

// The stored rows and categories point into the old elements, so they are dropped together with
// them. The owned amounts, free draw texts and button states stay unset until refresh() runs.
void SummonList::build(const Subtree& list, std::function<void()> onFinish) {
    _list = list;
    _onFinish = onFinish;
    _rows.clear();
    _categories.clear();
    list.removeChildren("");
    for (const std::string_view category : kCategories) {
        std::vector<const HeroSummon*> summons = HeroSummon::GetActive(category);
        // A category with nothing on offer gets no heading either.
        if (summons.empty())
            continue;
        HeroSummon::Sort(summons);
        const Subtree head = list.append(
            "",
            markup("<div class='summon_category'><div class='section' id='summon_category_name'/><div id='summon_free' "
                   "class='muted'/></div>"));
        head.setLocalizedText("summon_category_name", "hero_summon_category_" + std::string(category));
        _categories.push_back({std::string(category), head});
        for (const HeroSummon* summon : summons) {
            // The uid prefixes the button ids, as in `x_recruit`, `x_free` and `x_all` for a uid
            // of `x`. refresh() builds the same ids, so both places must change together.
            const std::string uid = summon->uid();
            const Subtree row = list.append(
                "", markup("<div class='summon_row' id='{}'><img id='cost_icon'/> <span id='summon_name' "
                           "class='title'/> <span id='cost_owned' class='muted'/><div class='summon_buttons'>"
                           "<div id='{}_recruit' class='button primary'>hero_summon_recruit_btn</div>"
                           "<div id='{}_free' class='button'>hero_summon_free_btn</div>"
                           "<div id='{}_all' class='button'>hero_summon_all_btn</div></div></div>",
                           uid, uid, uid, uid));
            row.setLocalizedText("summon_name", summon->text("name"_k));
            row.setImage("cost_icon", summon->getCostIcon());
            // The handlers copy the id and the callback and hold no reference to the row or this
            // list, so clearing _rows cannot leave them dangling.
            const int id = summon->id();
            row.onClick(uid + "_recruit", [id, onFinish] { HeroSummon::Recruit(id, {}, onFinish); });
            row.onClick(uid + "_free", [id, onFinish] { HeroSummon::RecruitFree(id, {}, onFinish); });
            row.onClick(uid + "_all", [id, onFinish] { HeroSummon::RecruitAll(id, {}, onFinish); });
            _rows.push_back({summon, row});
        }
    }
}

void SummonList::refresh() const {
    for (const Category& category : _categories) {
        // One of three texts: the number of free draws, the clock until the next one, or nothing
        // when the wait is infinite. With 0 available and a wait of 90, the clock reads 00:01:30.
        // The infinity test also keeps that value away from clockText().
        const HeroSummon::FreeDraws draws = HeroSummon::GetAvailableFreeActionCount(category.name);
        if (draws.available > 0)
            category.element.setLocalizedText("summon_free", "hero_summon_free_count", {{"count", draws.available}});
        else if (draws.wait < std::numeric_limits<double>::infinity())
            category.element.setText("summon_free", waitText(draws.wait));
        else
            category.element.setText("summon_free", "");
    }
    for (const Row& row : _rows) {
        const std::string uid = row.summon->uid();
        const double owned = row.summon->getCostOwned();
        row.element.setLocalizedText("cost_owned", "hero_summon_owned", {{"count", comma_format(owned)}});
        row.element.setEnabled(uid + "_recruit", owned >= 1);
        row.element.setEnabled(uid + "_all", owned >= 1);
        // The free button is hidden for a summon without a free action, and merely disabled while
        // its draw has to wait. A missing wait, or one of zero or less, gives the button its usual
        // label back.
        row.element.setVisible(uid + "_free", row.summon->getFreeActionCount() != nullptr);
        row.element.setEnabled(uid + "_free", freeDrawNow(*row.summon));
        // A free draw that waits shows on its button how long it still waits.
        if (const std::optional<double> wait = freeDrawWait(*row.summon); wait && *wait > 0)
            row.element.setText(uid + "_free", clockText(*wait));
        else
            row.element.setLocalizedText(uid + "_free", "hero_summon_free_btn");
    }
}

} // namespace veldrane::HeroSummonScreens
