/*
 * Builds the chest_line rows that the chest pages insert: Lines walks a list and hands each map to
 * LinesOfTotals, which writes one row per field. Nothing is summed, so a uid found in two entries
 * gives two rows.
 */
#include "game/store/chests/screens/ChestContents.h"

#include "base/Numbers.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"

namespace veldrane::ChestContents {

std::string NameOf(std::string_view uid) {
    const StaticData* item = StaticData::FetchByUID(uid);
    return item ? localize(item->getName()) : std::string(uid);
}

Markup LinesOfTotals(const Value& totals) {
    Markup lines;
    for (const auto& [uid, amount] : totals.fields())
        lines += markup("<div class='chest_line'><span>{}</span> <span class='gold'>x{}</span></div>", NameOf(uid),
                        numberToText(amount.number()));
    return lines;
}

Markup Lines(const Value& contents) {
    Markup lines;
    for (const Value& entry : contents.items())
        lines += LinesOfTotals(entry);
    return lines;
}

} // namespace veldrane::ChestContents
