#include "game/store/formatter/RMLSalesFormatterVariant.h"

#include "base/Value.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"

namespace veldrane::RMLSalesFormatterVariant {

namespace {

/// A hero's name, or the display name of a building or a research, localised; empty when the uid names nothing. A
/// hero kind's name is a text key too, as the sale cards that show it read it.
std::string nameOf(const SaleFormatUtils::CriteriaMetric& metric) {
    const StaticData* thing = StaticData::FetchByUID(metric.category_metric);
    if (!thing)
        return {};
    if (metric.category == SaleFormatUtils::METRIC_HERO_LEVEL)
        return localize(thing->text("hero_name"_k));
    return localize(thing->text("display_name"_k));
}

} // namespace

LockedText GetLockedProgressionSaleFormattedText(const SaleFormatUtils::TextPairs& rule) {
    // The toast speaks of a requirement that is still missing; a pair that is met has nothing to say.
    LockedText locked;
    for (const auto& [metric, required] : rule) {
        const SaleFormatUtils::CriteriaMetric measured = SaleFormatUtils::GetProgressionSaleCriteriaMetric(metric);
        std::string key;
        for (const auto& [category, toast] : EnableRuleToastLocalizationText)
            if (category == measured.category)
                key = toast;
        if (locked.key.empty())
            locked.key = key;
        if (key.empty() || measured.value >= Value(required).number())
            continue;
        Value values = Value::map();
        if (measured.category_metric.empty()) {
            values.set(Key(measured.category), required);
        } else {
            values.set(Key(measured.category), nameOf(measured));
            values.set("value"_k, required);
        }
        return {.text = localize(key, values), .key = key};
    }
    return locked;
}

} // namespace veldrane::RMLSalesFormatterVariant
