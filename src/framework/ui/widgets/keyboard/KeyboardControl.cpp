#include "framework/ui/widgets/keyboard/KeyboardControl.h"

#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"
#include "framework/ui/widgets/Popup.h"

namespace veldrane {

KeyboardControl::KeyboardControl(std::string documentName, Value documentParams, std::string inputId,
                                 KeyboardType::Kind kind)
    : _documentName(std::move(documentName)), _documentParams(std::move(documentParams)), _inputId(std::move(inputId)),
      _kind(kind), _subscription(ApplicationKeyboardEventsHelper::Subscribe(
                       guard([this](const Notification& notification) { handleKeyboard(notification); }))) {}

void KeyboardControl::createControl() {
    destroyControl();
    if (_kind == KeyboardType::Modal)
        _control = Popup::LoadModal(_documentName, _documentParams);
    else if (const auto scene = SceneManager::GetInstance().getActiveScene())
        _control = scene->loadDocument(_documentName, _documentParams);
    if (!_control)
        return;
    _unloading = _control->AddUnloadListener(guard([this] { cleanup(); }));
    _control->SetProperty("bottom", "0");
    _control->SetProperty("display", "block");
}

void KeyboardControl::destroyControl() {
    _unloading.disconnect();
    const Ref<rml::Document> control = std::exchange(_control, nullptr);
    if (control && !Runtime::isShuttingDown())
        control->Close();
}

void KeyboardControl::cleanup() {
    ApplicationKeyboardEventsHelper::Unsubscribe(_subscription);
    destroyControl();
}

bool KeyboardControl::isForThisInput(const Notification& notification) const {
    const Value id = notification.userInfo["element_id"_k];
    return id.isAbsent() || (!id.view().empty() && id.view() == _inputId);
}

Ref<rml::Element> KeyboardControl::input() const {
    return _control ? _control->GetElementById(_inputId) : nullptr;
}

void KeyboardControl::placeAboveKeyboard() {
    if (!_control)
        return;
    _control->SetProperty("display", "block");
    _control->SetProperty("bottom", formatText("%spt", _control->GetKeyboardHeight() / ZRGraphics::getPTScale()));
}

void KeyboardControl::hideAndDestroyControl() {
    if (_control)
        _control->SetProperty("display", "none");
    destroyControl();
}

} // namespace veldrane
