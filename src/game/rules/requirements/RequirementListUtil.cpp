/*
 * Prepares requirement rows for display: it orders them, turns each into a name, image and click
 * through its type's processor, and mirrors a whole result into Watchers. Process and
 * GetOrderedReqArray work on rows alone, while SyncReqsToWatcher updates a tree that lasts between
 * calls.
 */
#include "game/rules/requirements/RequirementListUtil.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"

#include <algorithm>

namespace veldrane::RequirementListUtil {

namespace {

// Ranks start at 1, so "herolevel" has 3 and "building" 4. An unlisted type gets 0 and sorts
// first.
std::ptrdiff_t rankOf(std::string_view type) {
    const auto listed = std::find(std::begin(DISPLAY_ORDER), std::end(DISPLAY_ORDER), type);
    return listed == std::end(DISPLAY_ORDER) ? 0 : listed - std::begin(DISPLAY_ORDER) + 1;
}

RequirementRow withUid(RequirementRow row, const std::string& key) {
    if (row.uid.empty())
        row.uid = key;
    return row;
}

void syncRows(const RequirementResult& result, Watcher& rows, bool hideMissing) {
    for (const auto& [key, row] : result.resolved) {
        const Value fields = withUid(row, key).toValue();
        const Ref<Watcher> known = rows.get(key).as<Watcher>();
        if (!known) {
            rows.set(key, make<Watcher>(fields));
            continue;
        }
        // The row may have been hidden by an earlier call, so it is shown again before its fields
        // are overwritten in place.
        known->set("hidden", false);
        for (const auto& [name, value] : fields.fields())
            known->set(name, value);
    }
    for (const auto& [key, row] : rows.fields()) {
        if (result.row(key))
            continue;
        // A hidden row keeps its last fields and its object, ready for the key to return.
        if (hideMissing)
            row.as<Watcher>()->set("hidden", true);
        else
            rows.set(key, {});
    }
}

} // namespace

std::optional<RequirementDisplay> Process(const RequirementRow& row, const std::function<void()>& viewClose) {
    // The map is returned by value, so `[]` on an unknown type adds a null entry only to a
    // temporary copy.
    const Processor processor = GetProcessMap()[row.type];
    return processor ? processor(row, viewClose) : std::nullopt;
}

std::vector<RequirementRow> GetOrderedReqArray(const RequirementResult& result) {
    std::vector<RequirementRow> rows;
    for (const auto& [key, row] : result.resolved) {
        if (!row.type.empty())
            rows.push_back(withUid(row, key));
    }
    // Type comes before uid in the tuple to keep unlisted types, which share rank 0, grouped by
    // name.
    sortBy(rows, [](const RequirementRow& row) {
        return std::tuple(rankOf(row.type), std::string_view(row.type), std::string_view(row.uid));
    });
    return rows;
}

void ShowRequirementIfHasText(std::string_view titleKey, std::string_view requirementText, std::string_view image,
                              RequirementFlow::Callback RequirementFlow::ButtonCallbacks::* button,
                              RequirementFlow::Callback callback) {
    // `callback` must be set here, since calling an empty std::function throws.
    if (requirementText.empty())
        return callback();
    RequirementFlow::ButtonCallbacks buttons;
    // The member pointer picks the button; the others stay empty and so are not shown.
    buttons.*button = std::move(callback);
    RequirementFlow::ShowRequirement(localize(titleKey), localize(requirementText), image, std::move(buttons));
}

void SyncReqsToWatcher(const std::optional<RequirementResult>& result, Watcher& table, Key key,
                       bool hideMissingResolved) {
    // Leaves the table as it was, with the rows of the last valid result.
    if (!result)
        return log::warning("Invalid requirements");

    Ref<Watcher> tree = table.get(key).as<Watcher>();
    // A new tree needs its "resolved" Watcher from the start, because syncRows takes it by
    // reference below.
    if (!tree)
        tree = make<Watcher>(Value{{"resolved", make<Watcher>()}});
    const Value plain = result->toValue();
    tree->set("failure", plain["failure"]);
    tree->set("requirements", plain["requirements"]);
    syncRows(*result, *tree->get("resolved").as<Watcher>(), hideMissingResolved);
    table.set(key, tree);
}

} // namespace veldrane::RequirementListUtil
