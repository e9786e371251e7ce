#include "game/store/formatter/RMLSalesFormatterVariant.h"

#include "base/Value.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"

namespace veldrane::RMLSalesFormatterVariant {

namespace {

/// A hero's name, or the localised display name of a building or a research; empty when the uid names nothing.
std::string nameOf(const SaleFormatUtils::CriteriaMetric& metric) {
    const StaticData* thing = StaticData::FetchByUID(metric.category_metric);
    if (!thing)
        return {};
    if (metric.category == SaleFormatUtils::METRIC_HERO_LEVEL)
        return thing->text("hero_name"_k);
    return localize(thing->text("display_name"_k));
}

} // namespace

LockedText GetLockedProgressionSaleFormattedText(const SaleFormatUtils::TextPairs& rule) {
    LockedText locked;
    if (rule.empty())
        return locked;
    const auto& [metric, required] = *rule.begin();
    const SaleFormatUtils::CriteriaMetric measured = SaleFormatUtils::GetProgressionSaleCriteriaMetric(metric);
    for (const auto& [category, key] : EnableRuleToastLocalizationText)
        if (category == measured.category)
            locked.key = key;
    if (locked.key.empty() || measured.value >= Value(required).number())
        return locked;
    Value values = Value::map();
    if (measured.category_metric.empty()) {
        values.set(Key(measured.category), required);
    } else {
        values.set(Key(measured.category), nameOf(measured));
        values.set("value"_k, required);
    }
    locked.text = localize(locked.key, values);
    return locked;
}

} // namespace veldrane::RMLSalesFormatterVariant
