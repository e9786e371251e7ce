/*
 * Drives the page where one held core or piece is exchanged for another of the same kind and
 * quality. Taps set the given and then the taken id, and each change goes through refresh, which
 * redraws both panels and the button from the current stock. Pressing the button sends the choice
 * to ItemUse and locks the page with _busy until one of three callbacks releases it. Changes to
 * the craft resources or the inventory also redraw the page.
 */
#include "game/crafting/screens/SwapPage.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/screens/ItemCellList.h"

namespace veldrane::SwapPage {

namespace {

constexpr std::string_view kPiece = "piece";

// The stock is keyed by the id as decimal text, so id 12 is found under "12"; an id without an
// entry counts as 0. The kind is no part of the key.
double stockOf(const CountMap& stock, int id) {
    const auto found = stock.find(std::to_string(id));
    return found == stock.end() ? 0 : found->second;
}

/// The definitions of one kind, cores or pieces.
std::vector<const StaticData*> definitionsOf(std::string_view kind) {
    // Any kind other than the core one yields the pieces.
    std::vector<const StaticData*> records;
    if (kind == CraftUtils::kCore) {
        for (const CraftCore* core : CraftCore::GetAll())
            records.push_back(core);
    } else {
        for (const CraftPiece* piece : CraftPiece::GetAll())
            records.push_back(piece);
    }
    return records;
}

/// The player gives one of the cores or pieces held and takes another of the same kind at the same quality, for one
/// swap item (bought at its price when none is held).
class Page final : public DocumentController {
    void onLoad() override {
        // May be null; refresh then shows a count of 0 and keeps the button disabled, and swap
        // returns at once.
        _item = FavorItem::GetByUID(param("use_favor_item_uid"_k).view());
        publish("getTopTitle", [] { return localize("crafting_swap_title"); });
        closeOnClick("close");
        // These published names have to match the ones that refresh writes into the cells' script
        // handlers.
        publish("giveTapped", [this](std::string kind, int id) { give(kind, id); });
        publish("takeTapped", [this](int id) { take(id); });
        onClick("swap_btn", [this] { swap(); });
        listenTo<EmpireCraftResource>([this] { refresh(); });
        listenTo<EmpireInventory>([this] { refresh(); });
        refresh();
    }

    void give(const std::string& kind, int id) {
        if (_busy)
            return;
        _kind = kind;
        _given = id;
        // The choices depend on the kind and quality of the given one, so an earlier taken one may
        // no longer be among them. Tapping the same given cell again clears it too.
        _taken = 0;
        refresh();
    }

    void take(int id) {
        if (_busy || !_given)
            return;
        _taken = id;
        refresh();
    }

    const StaticData* definition(std::string_view kind, int id) const {
        for (const StaticData* record : definitionsOf(kind)) {
            if (record->id() == id)
                return record;
        }
        return nullptr;
    }

    /// What the given one can turn into: the other definitions of its kind at its quality.
    std::vector<const StaticData*> choicesFor(const StaticData& given) const {
        // The given one itself is left out, so a swap cannot return what was paid in. If it has
        // quality 3, the result is the other records of its kind with quality 3, whether or not
        // the player holds them.
        std::vector<const StaticData*> choices;
        for (const StaticData* record : definitionsOf(_kind)) {
            if (record->id() != given.id() && record->integer("quality"_k) == given.integer("quality"_k))
                choices.push_back(record);
        }
        Craft::sort_cores_or_pieces(choices);
        return choices;
    }

    void refresh() {
        // Read once, so that the check of the given one and the counts in both panels come from
        // the same stock.
        const CountMap stock = Craft::GetResources();
        // A swap that has taken the last of the given one leaves nothing chosen.
        if (_given && stockOf(stock, _given) <= 0)
            _given = _taken = 0;
        const double held = _item ? _item->getCount() : 0;
        setLocalizedText("swap_count", "crafting_swap_held", {{"count", comma_format(held)}});

        Markup giveCells;
        for (const std::string_view kind : {CraftUtils::kCore, kPiece}) {
            std::vector<const StaticData*> owned;
            for (const StaticData* record : definitionsOf(kind)) {
                if (stockOf(stock, record->id()) > 0)
                    owned.push_back(record);
            }
            Craft::sort_cores_or_pieces(owned);
            // The handler carries the kind along with the id, because give needs both to find the
            // definition again.
            for (const StaticData* record : owned)
                giveCells += cell("give", *record, stockOf(stock, record->id()), record->id() == _given,
                                  scriptHandler("giveTapped", std::string(kind), record->id()));
        }
        setMarkup("give", giveCells);
        setVisible("no_give", giveCells.empty());

        // Null when nothing is chosen or when the id has no definition; both hide the take panel
        // and disable the button.
        const StaticData* given = _given ? definition(_kind, _given) : nullptr;
        setVisible("take_panel", given != nullptr);
        Markup takeCells;
        if (given) {
            for (const StaticData* record : choicesFor(*given))
                takeCells += cell("take", *record, stockOf(stock, record->id()), record->id() == _taken,
                                  scriptHandler("takeTapped", record->id()));
        }
        setMarkup("take", takeCells);
        // Shown only for a given one that has no alternative; with nothing given the whole panel
        // is hidden instead.
        setVisible("no_take", given && takeCells.empty());
        // Without a token of its own the player buys one, where the store sells them, and the button says its price.
        const bool buys = _item && held <= 0 && _item->isPurchasable();
        if (buys) {
            const Price price = _item->getFavorCost();
            setMarkup("swap_btn", markup("<span>{}</span>{}", localize("crafting_swap_buy_btn"),
                                         priceMarkup(price.currency, price.amount)));
        } else {
            setLocalizedText("swap_btn", "crafting_swap_btn");
        }
        // Needs a token held or for sale, both choices made and no request running. With 0 held
        // and the item not purchasable the button stays disabled, however complete the choice is.
        setEnabled("swap_btn", (held > 0 || buys) && given && _taken && !_busy);
    }

    // The prefix keeps element ids apart, since a held record can stand in both panels at once:
    // record 12 becomes give_12 and take_12.
    Markup cell(std::string_view prefix, const StaticData& record, double count, bool chosen,
                const std::string& handler) const {
        return markup("<div id='{}_{}' class='unit_frame{}' onclick='{}'><div class='item_thumbnail'>"
                      "<img class='thumb_bg' src='{}'/><img class='thumb_img' src='{}'/>"
                      "<div class='thumb_frame'/><div class='thumb_lvl' donttranslate='true'>{}</div>"
                      "<div class='thumb_count' donttranslate='true'>{}</div>"
                      "<div class='thumb_name' donttranslate='true'>{}</div></div></div>",
                      prefix, record.id(), chosen ? " selected" : "", handler,
                      CraftUtils::qualityBackgroundForResource(&record), record.text("image"_k),
                      localize("crafting_m_lvl", {{"level", record.integer("quality"_k)}}), comma_format(count),
                      localize(record.text("name"_k)));
    }

    void swap() {
        // Checks the choice and the busy flag again, so a second press while a request runs sends
        // nothing.
        if (!_item || !_given || !_taken || _busy)
            return;
        UseData data;
        data.context = {{"ingredient_type", _kind}, {"locked_id", _given}, {"to_lock_id", _taken}};
        // Success clears the choice for a new swap. The error and release callbacks keep it, so
        // the player can press again without choosing anew.
        data.callback = guard([this](const Value&) {
            _busy = false;
            _given = _taken = 0;
            refresh();
        });
        data._onError = guard([this](const Value&) {
            _busy = false;
            refresh();
        });
        data._releaseStoreButton = guard([this] {
            _busy = false;
            refresh();
        });
        // Set before the request, because a callback that ran during the call would otherwise have
        // its reset overwritten and the page would stay locked. The refresh shows the disabled
        // button.
        _busy = true;
        refresh();
        // The second argument is true when no swap item is held, the case in which the button
        // offered to buy one.
        ItemUse::requestUseHelper(_item->id(), _item->getCount() <= 0, std::move(data));
    }

    const FavorItem* _item = nullptr;
    // Has a meaning only while _given is not 0.
    std::string _kind;
    // 0 stands for nothing chosen, here and in _taken, so a definition with id 0 could not be
    // picked. _taken is not 0 only while _given is not 0.
    int _given = 0;
    int _taken = 0;
    // While true, give, take and swap ignore taps.
    bool _busy = false;
};

} // namespace

void Register() {
    Documents::Register<Page>(kDocument);
}

} // namespace veldrane::SwapPage
