/*
 * Loads lists of dead heroes page by page and draws them as cells, keeping one cached list per
 * action. getHeroes() starts a list over from the cache or the server, and addMoreHeroes() fetches
 * the page after those shown. Both lead to responseDeadHeroList(), which moves _paging_offset on
 * by each cell drawn, so that it serves as the offset of the next request. _generation marks the
 * list now wanted, which keeps a late answer for an earlier one off the screen.
 */
#include "game/military/heroes/screens/DeadHeroesHelper.h"

#include "base/Markup.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/RocketUtils.h"
#include "game/app/utils/TextUtils.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

constexpr std::string_view kList = "graveyard_list";
constexpr std::string_view kScroller = "executed_hero_list";
constexpr std::string_view kSpinner = "loading_spinner";
constexpr std::string_view kEmpty = "graveyard_desc";
constexpr std::string_view kCell = "herolist_tableviewcell";

// Needs the entry's own flag and the upgrade feature; the disabling feature overrules both.
bool showsUltimateExecution(const Value& entry) {
    return entry["is_ultimate_exe"_k].truthy() && GameFeatureProvince::isActive("GraveyardUpgrades23") &&
           !GameFeatureProvince::isActive("DisableUltimateExecutionFeature");
}

// The two classes are set to opposite states, so a cell never carries both. Without an image the
// element is hidden and its source left alone.
void showIcon(const Subtree& cell, std::string_view id, std::optional<std::string> image) {
    cell.setClass(id, "icon", bool(image));
    cell.setClass(id, "hide", !image);
    if (image)
        cell.setImage(id, *image);
}

} // namespace

DeadHeroesHelper::DeadHeroesHelper(DocumentController& document) : _document(&document), _root(document) {}

void DeadHeroesHelper::getHeroes(std::string_view action) {
    if (!_document.lock())
        return;
    // Answers still on their way now carry an older number and will only fill the cache.
    ++_generation;
    // Must precede the _isCached() test, which compares the cached count with this offset.
    _paging_offset = 0;
    clearList();
    const std::string key(action);
    if (_isCached(key))
        return show(_cache[key]);
    request(key, true);
}

void DeadHeroesHelper::addMoreHeroes(std::string_view action) {
    const std::string key(action);
    // An offset of 0 means that nothing is shown yet or that the last answer was empty, so there
    // is no next page to ask for. The _loading test keeps repeated scroll events from fetching the
    // same page twice.
    if (!_document.lock() || _paging_offset <= 0 || _isCached(key) || _loading)
        return;
    request(key, false);
}

void DeadHeroesHelper::request(const std::string& action, bool firstPage) {
    const Ref<DocumentController> document = _document.lock();
    _loading = true;
    showLoadingSpinner(_root.find(kSpinner));
    _root.show(kSpinner);
    if (_onChanged)
        _onChanged();
    // Both callers have checked that the document lives, so it is used without a test. The public
    // name goes out with the first page only; further pages send 0 in its place.
    const Value publicName = firstPage ? document->param("public_name"_k) : Value();
    document->netRequest({
        .controller = "city",
        .action = action,
        .params = {{"paging_offset", _paging_offset}, {"public_name", publicName.truthy() ? publicName : Value(0)}},
        .callback = guard([this, action, firstPage, generation = _generation](const Value& list) {
            _loading = false;
            if (firstPage) {
                // Stored even when the player has moved on to another list, so that a return to
                // this one can use it; only drawing depends on the generation.
                _cache[action] = Value::listOf(list.items());
                if (generation == _generation)
                    show(_cache[action]);
                return;
            }
            Value& cached = _cache[action];
            // push() needs a list to add to, so an entry that holds none is made into one first.
            if (!cached.isList())
                cached = Value::list();
            for (const Value& entry : list.items())
                cached.push(entry);
            if (generation == _generation) {
                // Draws without show(), which would throw the reader back to the top of the list.
                hideSpinner();
                responseDeadHeroList(list);
            }
        }),
        ._onError = guard([this](const NetError&) {
            // The offset and the cells stay as they were, so a further page that failed can be
            // asked for again.
            _loading = false;
            hideSpinner();
            if (_onChanged)
                _onChanged();
        }),
        ._noqueue = firstPage,
    });
}

void DeadHeroesHelper::show(const Value& list) {
    hideSpinner();
    responseDeadHeroList(list);
    if (const Ref<rml::Element> scroller = _root.find(kScroller))
        scroller->SetScrollTop(0);
}

void DeadHeroesHelper::hideSpinner() {
    hideLoadingSpinner(_root.find(kSpinner));
    _root.hide(kSpinner);
}

const Value& DeadHeroesHelper::responseDeadHeroList(const Value& list) {
    if (!_document.lock())
        return list;
    if (list.isList() && !list.empty()) {
        const Subtree page = _root.append(kList, markup("<div class='graveyard_page'/>"));
        for (const Value& entry : list.items()) {
            fillCell(page.appendComponent("", kCell), entry);
            // Counts entry by entry, so a short page moves the offset by its true length.
            ++_paging_offset;
        }
        _children.push_back(page);
        _root.show(kScroller);
    } else {
        // An empty answer at offset 0 means that there are no heroes at all, and the notice
        // appears. Later it only means that the end is reached. Resetting the offset then stops
        // addMoreHeroes().
        if (_paging_offset == 0)
            _root.show(kEmpty);
        _paging_offset = 0;
    }
    if (_onChanged)
        _onChanged();
    return list;
}

void DeadHeroesHelper::clearList() {
    _root.removeChildren(kList);
    _children.clear();
}

// Tells whether the cache can answer without the server. A count that is no multiple of the page
// size ends in a short page, so the list is complete. Were kPageSize 20, 43 entries would always
// do, while 40 would do at offset 0 or 20 but not at 40, where another page may follow. An empty
// list is asked for again.
bool DeadHeroesHelper::_isCached(const std::string& action) const {
    const auto found = _cache.find(action);
    if (found == _cache.end() || !found->second.isList())
        return false;
    const int count = static_cast<int>(found->second.size());
    return count % kPageSize != 0 || count > _paging_offset;
}

void DeadHeroesHelper::fillCell(const Subtree& cell, const Value& entry) const {
    const Fields hero(entry);
    const int portraitId = hero.integer("portrait_id"_k);
    // A portrait id of 0 falls back to portrait 1, and a portrait without an avatar gives an empty
    // picture.
    const HeroPortrait* portrait = HeroPortrait::Get(portraitId == 0 ? 1 : portraitId);
    cell.setImage("tableviewcell_image", Hero::GetHeroAvatar(portrait, hero.text("gender"_k)).value_or(""));

    const bool ultimate = showsUltimateExecution(entry);
    cell.setClass("info_container", "info_container_short", ultimate);
    cell.setClass("info_container", "info_container", !ultimate);

    cell.setText("hero_name", Hero::DisplayName(hero.text("name"_k)) + " (" +
                                  localize("buildgraveyard_hero_level", {{"level", hero.integer("level"_k)}}) + ")");
    // For a death_record of 1 the name below is labelled as the executioner's, and for other
    // values as the owner's.
    cell.setLocalizedText("owner_name_type",
                          hero.integer("death_record"_k) == 1 ? "cherolist_executedby" : "cherolist_owner");
    cell.setText("owner_name", hero.text("owner_name"_k));
    cell.setLocalizedText("when_killed", "cherolist_date_killed_text",
                          {{"when", timeSinceBySeconds(hero.number("seconds"_k))}});

    const bool king = hero.number("owner_is_king"_k) != 0;
    cell.setImage("tombstone_image", king ? "hero_dead_gold.png" : "hero_dead.png");
    showIcon(cell, "king_icon", king ? std::optional<std::string>("king_icon.png") : std::nullopt);
    const int rank = hero.integer("alliance_rank"_k);
    // The king's icon takes precedence, so an owner who is king shows no alliance rank. Otherwise
    // a rank of 3 picks alliance_crownrank3_icon.png, and 0 shows nothing.
    showIcon(cell, "alliance_icon",
             !king && rank != 0 ? std::optional(fmt::format("alliance_crownrank{}_icon.png", rank)) : std::nullopt);

    const int vip = hero.integer("vip_level"_k);
    const bool showsVip = vip != 0 && GameFeatureProvince::isActive("LegacyVipFeature");
    cell.setClass("vip_icon", "hero_vip_icon");
    cell.setClass("vip_icon", "icon", showsVip);
    cell.setClass("vip_icon", "hide", !showsVip);
    // The markup is emptied as well as hidden when no VIP level is to be shown.
    cell.setMarkup("vip_icon", showsVip ? SyncedUserVip::getVipRML(vip, true) : Markup());

    cell.setImage("ultimate_exe_image", "iron_maiden_icon.png");
    cell.setClass("ultimate_exe_image", "ultimate_exe_icon", ultimate);
    cell.setClass("ultimate_exe_image", "hide", !ultimate);
}

} // namespace veldrane
