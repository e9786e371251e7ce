/*
 * Carries one use from its checked start to its report. `Begin` ties the item to the caller's
 * data, `later` and `request` copy the whole use into callbacks, and the `succeed` methods or
 * `fail` run the caller's side at the end.
 */
#include "game/items/catalogue/use/Use.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/items/catalogue/use/FavorItemVariant.h"

namespace veldrane {

// The data is stored before the lookup is judged, because `releaseAndFail` needs the caller's
// callbacks even for an unknown item.
std::optional<Use> Use::Begin(int itemId, bool buy, UseData data) {
    Use use;
    use._item = FavorItem::Get(itemId);
    use.buy = buy;
    use.data = std::move(data);
    if (!use.data.context.isTable())
        use.data.context = Value::map();
    if (use._item)
        return use;
    log::warning("Cannot use the unknown item %s", itemId);
    use.releaseAndFail();
    return {};
}

Value Use::params(std::initializer_list<std::string_view> names) const {
    Value picked = Value::map();
    for (const std::string_view name : names)
        picked.set(name, param(name));
    return picked;
}

// Empty while the feature is off, even if `use_count` is set; `count()` ignores the feature.
std::optional<double> Use::sliderCount() const {
    return GameFeatureProvince::isActive("SliderFeature") ? data.use_count : std::nullopt;
}

void Use::releaseAndFail() const {
    release();
    fail();
}

void Use::succeed(const Value& response) const {
    if (toastText)
        toast("title_success", *toastText);
    data.callback(response);
}

// A listening caller is called directly, which bypasses the toast in `succeed`. The popup follows
// in both cases.
void Use::succeedWithTotal(const Value& response, const std::string& name, double total) const {
    if (data.callback)
        data.callback(response);
    else
        succeed(response);
    const DisplayText description("store_use_n_resources_result_message",
                                  {{"total_amount", comma_format(total)}, {"item_name", name}});
    FavorItemVariant::ShowMultipleSuccessModal("popup_title_success", description, item().genericImage(), item().uid());
}

void Use::toast(std::string_view titleKey, DisplayText text, SoundEntry sound) const {
    Toasts::pushToast(titleKey, std::move(text), item().getImage(), sound, {}, item().uid());
}

std::function<void()> Use::later(Step step) const {
    return [step, use = *this] { step(use); };
}

// `item_id` and `buy` are set last and so override entries of the same name in `params`.
NetRequest Use::request(std::string controller, std::string action, Value params) const {
    params.set("item_id"_k, item().id());
    params.set("buy"_k, buy);
    return {.controller = std::move(controller),
            .action = std::move(action),
            .params = params,
            .callback = [use = *this](const Value& response) { use.succeed(response); },
            ._onError = [onError = data._onError](const NetError& error) { onError(error.payload); },
            ._noqueue = true};
}

} // namespace veldrane
