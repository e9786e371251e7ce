/*
 * Converts requirement rows, failures and whole results to the generic Value form, and reads rows
 * back from it. RequirementResult::toValue calls the conversions of its parts. The field names are
 * a shared contract: FromValue reads those that the row's toValue writes, and SyncReqsToWatcher
 * picks "failure" and "requirements" by name and copies each row field into a Watcher.
 */
#include "game/rules/requirements/RequirementResult.h"

#include "framework/data/Fields.h"

namespace veldrane {

namespace {

// Writes an empty text as a null Value, so that readers see a missing field and not an empty
// string.
Value unlessEmpty(const std::string& text) {
    return text.empty() ? Value() : Value(text);
}

} // namespace

Value RequirementRow::toValue() const {
    // Stays a null Value, not an empty list, when the row has no materials.
    Value owned;
    for (const OwnedMaterial& material : materials)
        owned.push({{"id", material.id}, {"quality", material.quality}, {"count", material.count}});
    return {{"type", unlessEmpty(type)},
            {"uid", unlessEmpty(uid)},
            {"need", need},
            {"have", have},
            {"passed", passed},
            {"can_buy", can_buy},
            {"quality", quality},
            {"material_type", unlessEmpty(material_type)},
            {"materials", owned},
            {"hero_id", hero_id},
            {"research_scope", unlessEmpty(research_scope)},
            {"cost", cost},
            {"available", available}};
}

// A new field must be added here as well as in toValue, or it is lost when a row is read back.
RequirementRow RequirementRow::FromValue(const Value& value) {
    const Fields fields(value);
    RequirementRow row{.type = fields.text("type"_k),
                       .uid = fields.text("uid"_k),
                       .need = fields.number("need"_k),
                       .have = fields.optionalNumber("have"_k),
                       .passed = fields.flag("passed"_k),
                       .quality = fields.optionalInteger("quality"_k),
                       .material_type = fields.text("material_type"_k),
                       .hero_id = fields.optionalInteger("hero_id"_k),
                       .research_scope = fields.text("research_scope"_k),
                       .cost = fields.optionalNumber("cost"_k),
                       .available = fields.optionalNumber("available"_k)};
    // Read only when present, which keeps "not known" apart from "cannot be bought".
    if (fields.has("can_buy"_k))
        row.can_buy = fields.flag("can_buy"_k);
    for (const Fields& material : fields.rows("materials"_k))
        row.materials.push_back({material.integer("id"_k), material.integer("quality"_k), material.number("count"_k)});
    return row;
}

// Kinds become flags beside the two fixed fields: a failure of kind "building" gets `building` set
// to true. A kind must therefore not share a name with either field.
Value RequirementFailure::toValue() const {
    Value flags = {{"purchasable", purchasable}, {"research_uid", unlessEmpty(research_uid)}};
    for (const std::string& kind : kinds)
        flags.set(kind, true);
    return flags;
}

Value RequirementResult::toValue() const {
    // Starts as a map so that a result without requirements still gives an empty map and not null;
    // the rows below do the same.
    Value byKind = Value::map();
    for (const auto& [kind, amounts] : requirements)
        byKind.set(kind, Counts::toValue(amounts));
    Value rows = Value::map();
    for (const auto& [key, resolvedRow] : resolved)
        rows.set(key, resolvedRow.toValue());
    // Without a failure the field is false, so a reader can test it directly before looking at its
    // flags.
    return {{"requirements", byKind}, {"resolved", rows}, {"failure", failure ? failure->toValue() : Value(false)}};
}

} // namespace veldrane
