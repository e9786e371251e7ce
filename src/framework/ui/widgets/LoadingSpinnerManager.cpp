#include "framework/ui/widgets/LoadingSpinnerManager.h"

#include "base/Runtime.h"
#include "framework/ui/widgets/Spinner.h"
#include "platform/rml/Document.h"

#include <algorithm>

namespace veldrane::LoadingSpinnerManager {

namespace {

struct Shown {
    Value key;
    Ref<Spinner> spinner;
    /// Drops the entry when the element's document unloads, so that a page opened again gets its spinner.
    Connection unloading;
};

struct Spinners {
    void shutdown() { shown.clear(); }

    std::vector<Shown> shown;
};

std::vector<Shown>& shownSpinners() {
    return Runtime::get<Spinners>().shown;
}

Value keyOf(const rml::Element& element, const Value& parentId) {
    return parentId ? parentId : Value(element.GetId());
}

} // namespace

void showSpinnerOn(const Ref<rml::Element>& element, const Value& parent_id) {
    if (!element)
        return;
    std::vector<Shown>& shown = shownSpinners();
    // One that ended with its document must not block its key, nor keep an element that is its key alive.
    std::erase_if(shown, [](const Shown& entry) { return entry.spinner->isDestroyed(); });
    const Value key = keyOf(*element, parent_id);
    if (std::any_of(shown.begin(), shown.end(), [&](const Shown& entry) { return entry.key == key; }))
        return;
    const Ref<Spinner> spinner = make<Spinner>(element);
    Connection unloading;
    if (const Ref<rml::Document> document = element->GetOwnerDocument())
        unloading = document->AddUnloadListener([spinner = Weak<Spinner>(spinner)] {
            std::erase_if(shownSpinners(), [&](const Shown& entry) { return entry.spinner.get() == spinner.get(); });
        });
    shown.push_back({key, spinner, std::move(unloading)});
    spinner->rotate();
}

void removeSpinnerOn(const Ref<rml::Element>& element, const Value& parent_id) {
    if (element)
        std::erase_if(shownSpinners(),
                      [key = keyOf(*element, parent_id)](const Shown& entry) { return entry.key == key; });
}

void destroyAllSpinners() {
    shownSpinners().clear();
}

} // namespace veldrane::LoadingSpinnerManager
