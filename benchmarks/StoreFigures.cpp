#include "Figure.h"
#include "base/Json.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <memory>
#include <vector>

namespace veldrane::bench {
namespace {

/// A player with that many sales in a dozen tabs, some of them renewing.
struct Sales {
    explicit Sales(int count) : count(count) {
        syncPlainPlayer();
        const double now = serverTime();
        Value sales = Value::map();
        for (int i = 0; i < count; ++i)
            sales.set(Key(std::to_string(i + 1)),
                      {{"fp_id", i + 1},
                       {"status", 1},
                       {"remaining", 1 + i % 3},
                       {"view_order", i % 17},
                       {"starts", now - 10},
                       {"expires", now + 100 + i},
                       {"auto_reschedule_every", i % 4 == 0 ? 600 : 0},
                       {"allowed_formats", "1,2"},
                       {"gold_store_tabs", fmt::format(R"(["storefronttab_t{}_s{}"])", i % 12, i % 3)}});
        syncRecords(json::encode(Value{{"empireinappsale", sales}}));
    }

    void update() {
        client->activate();
        EmpireInAppSale::_classupdate();
        if (EmpireInAppSale::GetTabs().empty())
            std::abort();
    }

    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(TestClientOptions{.game = true});
    int count;
};

/// The index, the tabs and the expiry timer cost the same for each sale, however many there are.
const Figure update("sales.update", 1.5, [] {
    Sales many(1000);
    Sales few(50);
    return unitRatio([&] { many.update(); }, many.count, [&] { few.update(); }, few.count);
});

/// A store page of that many sale cells, each formatted from its view, with its one-second timer running.
struct StoreCells {
    explicit StoreCells(int count) : count(count) {
        syncPlainPlayer();
        client->writeContent("sale_view_bench_card.rml", kView);
        const double now = serverTime();
        std::string cells;
        for (int i = 0; i < count; ++i) {
            syncRecord("empireinappsale", std::to_string(i + 1),
                       {{"fp_id", i + 1},
                        {"status", 1},
                        {"remaining", 2},
                        {"view_id", "bench_card"},
                        {"starts", now - 10},
                        // Far enough out that no sale ends while the ticks are timed: an ended sale's timer is
                        // cheaper and would cut the figure short.
                        {"expires", now + 30 * 86400 + i},
                        {"auto_reschedule_every", i % 4 == 0 ? 600 : 0},
                        {"allowed_formats", "1"},
                        {"store_id", 1},
                        {"text_pairs", "sale_text_title:store_page_short_name"},
                        {"contents", Value::list({{{"uid", "pi_food_50k"}, {"amount", 1 + i % 5}}})}});
            cells += fmt::format("<div id='cell_{}' class='sale_cell'/>", i + 1);
        }
        page = screen.openMarkup(cells);
        for (int i = 0; i < count; ++i) {
            Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(EmpireInAppSale::Get(std::int64_t(i + 1)), false);
            if (!SalesFormatter::RenderAndFormat(screen.find(fmt::format("cell_{}", i + 1)), *record))
                std::abort();
            records.push_back(std::move(record));
        }
        client->frames(2);
    }

    /// One second of the store: every cell's countdown and refresh text, and the frame that shows them.
    void tick() {
        client->activate();
        client->skip(1);
    }

    static constexpr std::string_view kView = R"(<link type="text/rcss" rel="stylesheet" href="theme.rcss"/>
<div class="favor_promo" id="sale_tableview_cell"><div id="sale_text_title"/><div id="time_limit" class="hide">
<span id="countdown_time"/><span id="refresh_time"/></div><div id="buy_button"><span id="price"/></div></div>)";

    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(TestClientOptions{.game = true});
    Screen screen{*client};
    Ref<UIDocument> page;
    std::vector<Ref<SaleUIData>> records;
    int count;
};

/// A second of the store costs the same for each cell, however many cells show. Each round lays out pages of its own,
/// so that where one page's cells happen to lie in memory, on a machine whose caches other programs share, does not
/// decide the figure; eight rounds, since a stretch of other work can slow the larger page over several.
double secondsPerCell(int count) {
    StoreCells cells(count);
    return secondsPerCall([&] { cells.tick(); }) / count;
}

const Figure tick("store.tick", 1.5, [] { return sizeRatio(secondsPerCell, 200, 20, 8); });

} // namespace
} // namespace veldrane::bench
