#include "framework/ui/views/kinds/InteractionBindings.h"

#include "base/Numbers.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/views/core/EventComponent.h"
#include "framework/ui/views/kinds/AttributeBinding.h"
#include "framework/ui/widgets/LoadingSpinnerManager.h"
#include "platform/rml/Context.h"
#include "platform/rml/Scroller.h"

namespace veldrane {
namespace {

constexpr const char* kSpinnerImage = "loading_spinner.png";

class BusyComponent final : public ValueComponent {
public:
    using ValueComponent::ValueComponent;

    void setYOffsetPercent(const Value& fraction) {
        if (fraction)
            _yOffsetPercent = safenumber(fraction);
    }
    void setSpinnerClass(const Value& name) { _spinnerClass = name.text(); }

private:
    std::optional<double> getYOffset() const {
        if (!_yOffsetPercent)
            return {};
        return element()->GetScrollTop() + element()->GetClientHeight() * *_yOffsetPercent;
    }

    void updateElement(const std::string& /*text*/, const Value& value) override {
        const bool busy = value == true;
        // Keyed by the element, since the cells of a list share their ids.
        if (element()->GetTagName() == "img") {
            if (busy)
                LoadingSpinnerManager::showSpinnerOn(element(), element());
            else
                LoadingSpinnerManager::removeSpinnerOn(element(), element());
        } else if (busy) {
            showLoadingSpinner(element(), getYOffset(), _spinnerClass);
        } else {
            hideLoadingSpinner(element());
        }
    }

    std::optional<double> _yOffsetPercent;
    std::string _spinnerClass;
};

class FocusComponent final : public ValueComponent {
public:
    explicit FocusComponent(rml::Element& element) : ValueComponent(element) {
        _listening += element.AddEventListener(FocusEvent::GetEngineEvent(),
                                               guard([this](rml::Event& event) { focused(event); }));
        _listening +=
            element.AddEventListener(BlurEvent::GetEngineEvent(), guard([this](rml::Event& event) { blurred(event); }));
    }

    Value getValue() const override { return element()->HasFocus(); }
    void unbind() override {
        _listening.clear();
        ValueComponent::unbind();
    }

private:
    void updateElement(const std::string& /*text*/, const Value& value) override {
        const Ref<rml::Element> target = element();
        if (value != true) {
            target->Blur();
            return;
        }
        target->Focus();
        target->Click();
    }

    void focused(rml::Event& source) {
        if (const auto event = make<FocusEvent>(&source); event->target == element())
            fireEvent(event);
    }

    void blurred(rml::Event& source) {
        fireEvent(make<BlurEvent>(&source));
        if (focusIsWithin())
            fireEvent(make<FocusEvent>(&source));
    }

    bool focusIsWithin() const {
        const Ref<rml::Context> context = element() ? element()->GetContext() : Ref<rml::Context>();
        const Ref<rml::Element> focus = context ? context->GetFocusElement() : Ref<rml::Element>();
        return focus && element()->Contains(*focus);
    }

    Connections _listening;
};

class HorizontalPageComponent final : public EventComponent {
public:
    explicit HorizontalPageComponent(rml::Element& element)
        : EventComponent(element, EventClass::Of<HorizontalPageEvent>()) {
        element.SetProperty("scroll-mode", "horizontal");
        element.SetProperty("scroll-paging", "horizontal");
        element.SetProperty("scroll-axis-lock", "on");
        _animate = element.GetNumberProperty("scroll-animate") == 1;
    }

    Value getValue() const override { return element()->GetScroller().GetHorizontalPage(); }

private:
    /// Waits for the scheduler, so that pages added in the same frame are counted.
    void updateElement(const std::string& /*text*/, const Value& value) override {
        TaskScheduler::GetInstance().spawn(guard([this, wanted = value.integer()] { turnTo(wanted); }));
    }

    void turnTo(int wanted) {
        if (!element())
            return;
        rml::Scroller& scroller = element()->GetScroller();
        const int count = scroller.GetHorizontalPageCount();
        const int page = wanted < 0 ? std::max(count - 1, 0) : wanted >= count ? 0 : wanted;
        if (page == scroller.GetHorizontalPage())
            return;
        scroller.ScrollToHorizontalPage(page, _animate);
        fireEvent(make<HorizontalPageEvent>(page));
    }

    bool _animate;
};

} // namespace

Ref<ComponentInterface> BusyBinding::createComponent(rml::Element& element) {
    return make<BusyComponent>(element);
}

void BusyBinding::setValue(Key key, const Value& value) {
    const auto spinner = component<BusyComponent>();
    spinner->setYOffsetPercent(viewModel()->get(Y_OFFSET_PROPERTY));
    spinner->setSpinnerClass(viewModel()->get(SPINNER_PROPERTY));
    swapSource(value == true);
    ValueBinding::setValue(key, value);
}

void BusyBinding::swapSource(bool busy) {
    const Ref<ViewModel> model = viewModel();
    const Value src = model->get(ImageBinding::SRC_PROPERTY);
    if (busy) {
        _oldSrc = src;
        if (src)
            model->set(ImageBinding::SRC_PROPERTY, kSpinnerImage, this);
    } else if (const Value old = std::exchange(_oldSrc, {}); old && src == kSpinnerImage) {
        model->set(ImageBinding::SRC_PROPERTY, old, this);
    }
}

void BusyBinding::unbind() {
    if (component())
        setValue(propertyName(), false);
    ValueBinding::unbind();
}

Ref<ComponentInterface> FocusBinding::createComponent(rml::Element& element) {
    return make<FocusComponent>(element);
}

void FocusBinding::handleEvent(ViewEvent& event) {
    updateViewModel(event.event_name == FocusEvent::NAME);
    ValueBinding::handleEvent(event);
}

Ref<ComponentInterface> HorizontalPageBinding::createComponent(rml::Element& element) {
    return make<HorizontalPageComponent>(element);
}

void HorizontalPageBinding::handleEvent(ViewEvent& event) {
    updateViewModel(static_cast<const HorizontalPageEvent&>(event).page);
    ValueBinding::handleEvent(event);
}

} // namespace veldrane
