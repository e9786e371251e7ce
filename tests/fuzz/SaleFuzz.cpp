#include "FuzzSeeds.h"
#include "KeptFixture.h"
#include "base/Errors.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <cstdint>
#include <string>

using namespace veldrane;

// Each input is a sale as the store shows it: the markup of the sale's view, which the client writes to its cache of
// sale documents and loads from there, then a NUL byte and the sale's `dynamic_elements`, the text in which the server
// styles the view's elements. The sale is laid out and formatted into its cell, then rendered a second time, so that
// the cached document is read back.
//
// Whatever the input holds, errors may be logged, but nothing may crash, leak or misuse memory; leaks are looked for
// once the process ends. One client takes every input; each finds the cache of sale documents empty, as a fresh client
// would, so that a finding replays from its file alone.

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kSeeds[] = {
    "<link type=\"text/rcss\" rel=\"stylesheet\" href=\"theme.rcss\"/>\n<div class=\"favor_promo\" "
    "id=\"sale_tableview_cell\"><div id=\"sale_text_title\"/><div id=\"percent_badge_container\" class=\"hide\"><span "
    "id=\"percent_text\"/></div><div id=\"time_limit\" class=\"hide\"><span id=\"countdown_time\"/></div><div "
    "id=\"buy_button\"><span id=\"price\"/></div></div>\0{\"badge_bg\": {\"class\": \"gold\"}, \"sale_text_title\": "
    "{\"text\": \"sale_title\"}}"sv,
    "<link href=\"x.rcss\"/><div class=\"favor_promo\"><div id=\"contents\"/><div id=\"limit_text\"/></div>\0{}"sv,
    "<iframe src=\"sale_view_fuzzed.rml\"/>\0"sv,
};

class Fixture {
public:
    Fixture() {
        client.allowLog("");
        syncPlainPlayer();
    }
    ~Fixture() { client.activate(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void show(const std::string& markup, const std::string& dynamicElements) {
        reset();
        client.writeContent("sale_view_fuzzed.rml", markup);
        syncRecord("empireinappsale", "7",
                   {{"fp_id", 7},
                    {"status", 1},
                    {"remaining", 2},
                    {"starts", serverTime()},
                    {"expires", serverTime() + 90},
                    {"allowed_formats", "1"},
                    {"view_id", "fuzzed"},
                    {"store_id", 1},
                    {"bonus_amount", 150},
                    {"gold_value", 300},
                    {"voucher_version", "1"},
                    {"dynamic_elements", dynamicElements}});
        // Under one name, which each input writes over.
        const Ref<UIDocument> page = screen.openMarkup("<div id='cell'/><div id='again'/>", {}, "sale_page.rml");
        protect([&] {
            const Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(EmpireInAppSale::Get(7), false);
            SalesFormatter::RenderAndFormat(screen.find("cell"), *record);
            SalesFormatter::RenderAndFormat(screen.find("again"), *record);
        });
        client.frames(2);
        protect([&] { SalesFormatter::Render(screen.find("again"), markup); });
        client.frames(2);
        if (page)
            page->Close();
        client.frames(1);
    }

private:
    /// An input leaves its documents in the cache, where a later input of the same view would find them made, and its
    /// lines in the log. Its page is closed, and its sale is written over.
    void reset() {
        fuzzing::settleLeftovers(client);
        const std::string cache =
            platform::FileManager::GetInstance().getCacheDirectory() + "/" + std::string(SalesFormatter::kCacheFolder);
        if (platform::files::isDirectory(cache))
            platform::files::remove(cache);
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    fuzzing::checkLeaksAtExit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string markup(input.substr(0, split));
    const std::string dynamicElements(split < input.size() ? input.substr(split + 1) : std::string_view());
    fuzzing::kept<Fixture>().show(markup, dynamicElements);
    return 0;
}
