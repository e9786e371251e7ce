/*
 * Writes list items as tables and reads their fields back by the same keys.
 */
#include "framework/ui/lists/ListItem.h"

namespace veldrane::ListItem {

Value Rml(const Markup& rml) {
    return {{"rml", rml.toValue()}};
}

Value Of(const Value& templateId, const Value& data) {
    return {{"template_id", templateId}, {"data", data}};
}

std::optional<std::string> templateId(const Value& item) {
    return item["template_id"_k].optionalText();
}

std::optional<Markup> rml(const Value& item) {
    // A missing field gives nullopt, by which `ScrollView::createCell()` notices an item without
    // markup.
    const Value source = item["rml"_k];
    return source ? std::optional(Markup::fromValue(source)) : std::nullopt;
}

Value data(const Value& item) {
    return item["data"_k];
}

} // namespace veldrane::ListItem
