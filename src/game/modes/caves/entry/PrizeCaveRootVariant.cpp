/*
 * Builds the cells of the prize cave menu as markup and drives them once they stand in the
 * document. There are two forms, a list with numbered cells and a single cell with a fixed enter
 * id; both take their content from describe(). Several functions come in pairs with equal
 * signatures, such as afterLayout and noLayout, so that one can take the other's place. Element
 * ids written into the markup are looked up again by the later functions, so the two sides have to
 * agree.
 */
#include "game/modes/caves/entry/PrizeCaveRootVariant.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/items/currency/Currency.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "platform/rml/Document.h"

namespace veldrane::PrizeCaveRoot {
namespace {

/// What a cell shows, worked out before it is written.
struct Cell {
    std::string titleClass;
    bool locked = false;
    bool teaser = false;
    std::string title;
    std::string description;
    std::string banner;
    std::string lockText = "prizecaveroot_locked";
    std::string icon = "sh_bullets_icon.png";
    /// The handler of the banner and the enter button; empty for a teaser.
    std::string action;
    bool timer = false;
};

// Later steps overwrite earlier ones, so their order counts: an event turns the title of a locked
// cave from `title_disabled` to `title_gold`, and the teaser step comes after both to replace
// title, banner and lock text and to take away the action.
Cell describe(const PrizeCave& cave, int eventId, int eventKind) {
    Cell cell;
    cell.action = "enter_cave(" + std::to_string(cave.id()) + ")";
    if (!cave.isUnlocked()) {
        cell.titleClass = "title_disabled";
        cell.locked = true;
        cell.lockText = cave.lock_description();
        cell.action = "lock_enter_cave()";
    }
    // An event id of 0 means a cave without an event. The timer appears only while time remains.
    if (eventId > 0) {
        cell.titleClass = "title_gold";
        cell.timer = EmpireDungeon::getEventRemainingTime(eventId, eventKind) > 0;
    }
    cell.title = cave.title();
    cell.description = cave.description();
    cell.banner = cave.banner_art();
    // An empty feature name means the cave depends on none and is no teaser.
    if (!cave.activate_feature().empty() && !GameFeatureProvince::isActive(Key(cave.activate_feature()))) {
        cell.teaser = true;
        cell.title = cave.teaser_name();
        cell.banner = cave.teaser_banner_art();
        cell.action.clear();
        cell.lockText = "prizecaveroot_locked";
    }
    // A currency that is not found keeps the default icon.
    if (!cave.currency().empty()) {
        if (const IDisplayable* currency = Currency::GetByUID(cave.currency()))
            cell.icon = currency->image();
    }
    return cell;
}

Markup timerRml(int caveId, bool withBarClass) {
    return markup(
        R"(<div class="countdown_timer_bar{}"><span class="countdown_timer_title white_text">pc_theme_switch_remaining</span> <span id="timer_{}" class="countdown_timer red_text small_inputfield"><span/></span></div>)",
        withBarClass ? " tevo_hide" : "", caveId);
}

// Compares priority, lower first, and then id; it does not look at locks, as the caller has split
// the caves before.
bool unlockedFirst(const PrizeCave* a, const PrizeCave* b) {
    if (a->priority() != b->priority())
        return a->priority() < b->priority();
    return a->id() < b->id();
}

/// The cave that an event offers now, from the first entry of the answer.
struct Offered {
    const PrizeCave* cave = nullptr;
    int eventId = 0;
    int eventKind = 0;
};

Offered offeredCave(const Value& caves) {
    if (!caves.isTable() || caves.size() == 0)
        return {};
    const Value first = caves.at(0);
    return {PrizeCave::Get(first["cave_id"_k].integer()), first["event_id"_k].integer(),
            first["event_type"_k].integer()};
}

} // namespace

std::optional<int> sameCave(int caveId) {
    return caveId;
}

std::optional<int> noCave(int) {
    return std::nullopt;
}

// For cave 7 the ids are `prize_cave_cell_7` and `prize_cave_enter_7`, which afterLayout and
// updateEnteringCave search for, and the banner and button of an open cave run `enter_cave(7)`.
// The lock box is hidden for an unlocked cave, the cost for a teaser.
Markup getCaveRml(const PrizeCave& cave, int eventId, int eventKind) {
    const Cell cell = describe(cave, eventId, eventKind);
    const int id = cave.id();
    const Markup timer = cell.timer ? timerRml(id, true) : Markup();
    return markup(R"rml(<div id="prize_cave_cell_{}" class="prize_cave_banner_bg menu_themecell">
  <div class="menu_themecell_title title_bg3 {}">{}</div>
  <div class="small tevo_hide">{}</div>
  {}
  <img id="prize_cave_enter_{}" class="menu_themecell_bg" src="{}.png" onclick="{}"/>
  <div class="cave_cell_row">
    <div class="button compact quiet navigation reward_btn" onclick="show_rewards({})">prizecaveroot_rewards_btn</div>
    <div class="cave_lock{}"><img src="lock2_icon.png"/><span>{}</span></div>
    <div class="cave_cost{}"><span class="hide_qel hide_yarl">prizecaveroot_cost</span><img src="{}"/><val>{}</val></div>
    <div class="tevo_hide"><div class="button compact ok enter_btn" onclick="{}">prize_cave_enter</div></div>
  </div>
  <div class="hide_qel hide_yarl">{}</div>
</div>)rml",
                  id, cell.titleClass, cell.title, cell.description, timer, id, cell.banner, cell.action, id,
                  cell.locked ? "" : " hide", cell.lockText, cell.teaser ? " hide" : "", cell.icon,
                  comma_format(cave.normal_cost()), cell.action, timer);
}

// Uses only the title, its class, the description and the timer of the Cell. The enter id carries
// no number, as updateEnteringSingleCave expects.
Markup getSingleCaveRml(const PrizeCave& cave, int eventId, int eventKind) {
    const Cell cell = describe(cave, eventId, eventKind);
    const Markup timer = cell.timer ? timerRml(cave.id(), false) : Markup();
    return markup(R"rml(<div class="v1_themecell prize_cave_banner_pattern">
  <div class="menu_themecell_title {}">{}</div>
  <div class="small">{}</div>
  {}
  <div class="menu_themecell_bg"><div id="prize_cave_enter" class="button ok" onclick="enter_cave()">prize_cave_enter</div></div>
</div>)rml",
                  cell.titleClass, cell.title, cell.description, timer);
}

// The offered event cave leads, then the open default caves, then the locked ones. Open caves of
// priority 1 and 3 and a locked one of 2 come out as 1, 3, 2. An offered cave of the default type
// is left to the loops below, or it would be listed twice.
std::vector<Markup> getPrizeCaveList(const Value& caves) {
    std::vector<Markup> cells;
    if (const Offered offered = offeredCave(caves);
        offered.cave && offered.eventId > 0 && offered.cave->type() != EmpireDungeon::kDefaultPrizeCaveType)
        cells.push_back(getCaveRml(*offered.cave, offered.eventId, offered.eventKind));
    std::vector<const PrizeCave*> open;
    std::vector<const PrizeCave*> locked;
    for (const PrizeCave* cave : PrizeCave::GetAll()) {
        if (cave->type() == EmpireDungeon::kDefaultPrizeCaveType)
            (cave->isUnlocked() ? open : locked).push_back(cave);
    }
    stableSort(open, unlockedFirst);
    stableSort(locked, unlockedFirst);
    for (const std::vector<const PrizeCave*>* group : {&open, &locked}) {
        for (const PrizeCave* cave : *group)
            cells.push_back(getCaveRml(*cave, 0, 0));
    }
    return cells;
}

std::vector<Markup> getSingleCave(const Value& caves) {
    if (!caves.isTable() || caves.size() == 0)
        return {};
    const Value first = caves.at(0);
    const PrizeCave* cave = PrizeCave::Get(first["id"_k].integer());
    if (!cave)
        return {};
    return {getSingleCaveRml(*cave, first["event_id"_k].integer(), first["event_type"_k].integer())};
}

// Scrolls to the unlocked cave with the highest positive priority that has a cell here. It reads
// element positions, so it must run after layout. With an event cave in the list the scroll stays
// where it is.
void afterLayout(rml::Document& document) {
    const PrizeCave* chosen = nullptr;
    bool eventListed = false;
    for (const PrizeCave* cave : PrizeCave::GetAll()) {
        if (!document.GetElementById(GetCaveEnterRmlId(cave)))
            continue;
        eventListed |= cave->type() == EmpireDungeon::kEventPrizeCaveType;
        if (cave->isUnlocked() && cave->priority() > 0 && (!chosen || cave->priority() > chosen->priority()))
            chosen = cave;
    }
    if (eventListed || !chosen)
        return;
    const Ref<rml::Element> frame = document.GetElementById("scroll_frame");
    const Ref<rml::Element> cell = document.GetElementById("prize_cave_cell_" + std::to_string(chosen->id()));
    if (!frame || !cell)
        return;
    // Absolute tops already reflect the current scroll, so only the difference is added: scrolled
    // by 50, with the cell at 400 and the frame at 100, the new value is 350.
    frame->SetScrollTop(frame->GetScrollTop() + cell->GetAbsoluteTop() - frame->GetAbsoluteTop());
}

void noLayout(rml::Document&) {}

// Only the cave being entered gets the spinner, but all enter elements ignore clicks meanwhile, so
// a second entry cannot start from them.
void updateEnteringCave(rml::Document& document) {
    const Ref<EmpireDungeon> model = EmpireDungeon::current();
    const EmpireDungeon::Entering entering = model ? model->isEnteringCave() : EmpireDungeon::Entering{};
    for (const PrizeCave* cave : PrizeCave::GetAll()) {
        const Ref<rml::Element> enter = document.GetElementById(GetCaveEnterRmlId(cave));
        if (!enter)
            continue;
        if (entering.active && entering.caveId == cave->id())
            showLoadingSpinner(enter);
        else
            hideLoadingSpinner(enter);
        enter->SetClass("ignore-clicks", entering.active);
    }
}

void updateEnteringSingleCave(rml::Document& document) {
    const Ref<EmpireDungeon> model = EmpireDungeon::current();
    // Whichever cave is being entered, the one button shows it, so the cave's id is not compared.
    const bool entering = model && model->isEnteringCave().active;
    const Ref<rml::Element> enter = document.GetElementById("prize_cave_enter");
    if (!enter)
        return;
    if (entering)
        showLoadingSpinner(enter);
    else
        hideLoadingSpinner(enter);
    enter->SetClass("ignore-clicks", entering);
}

void FreeAttack(EmpireDungeon& model) {
    model.freeAttackEnterCave();
}

// Goes through enterCave with no cave id instead of the free attack call.
void FreeAttackWithoutCave(EmpireDungeon& model) {
    model.enterCave(std::nullopt);
}

std::string GetCaveEnterRmlId(const PrizeCave* cave) {
    return cave ? "prize_cave_enter_" + std::to_string(cave->id()) : std::string();
}

// The id is the same whatever cave is passed; only null gives an empty one.
std::string GetSingleCaveEnterRmlId(const PrizeCave* cave) {
    return cave ? "prize_cave_enter" : std::string();
}

Ref<CountDownTimer> GetCountTimer(rml::Document& document, const Ref<rml::Element>& element, double seconds,
                                  std::function<void()> onEnd) {
    return make<CountDownTimer>(Ref<rml::Document>(&document), element, seconds, std::move(onEnd));
}

} // namespace veldrane::PrizeCaveRoot
