#include "framework/ui/documents/DocumentController.h"

#include "base/Errors.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/binding/RMLBinding.h"

namespace veldrane {

void DocumentController::attachTo(UIDocument& document) {
    _document = &document;
    setRoot(&document);
    document.attach<DocumentController>(this);
    _unloading = document.AddUnloadListener([this] { unload(); });
    protect([this] { onLoad(); });
}

Value DocumentController::data() const {
    return _document.expired() ? Value() : document().GetData();
}

bool DocumentController::isClosed() const {
    return _unloaded || _document.expired() || document().IsUnloaded();
}

void DocumentController::close() {
    if (!isClosed())
        document().Close();
}

void DocumentController::bind(const Value& scope, std::function<void()> onBound) {
    bindElement({}, scope, std::move(onBound));
}

void DocumentController::bindElement(std::string_view id, const Value& scope, std::function<void()> onBound) {
    if (isClosed())
        return;
    binding().bind(find(id), scope);
    if (!onBound || isClosed())
        return;
    if (binding().isFirstBindPending())
        binding().addLoadCompletionListener(std::move(onBound));
    else
        onBound();
}

RMLBinding& DocumentController::binding() const {
    return BindVariant::BindingOf(document());
}

void DocumentController::own(Connection connection) {
    if (!isClosed())
        _owned += std::move(connection);
}

void DocumentController::observe(std::string_view notification, Listener<const Notification&> observer) {
    own(ZRNotificationCenter::GetInstance().addObserver(notification, std::move(observer.call)));
}

void DocumentController::onClose(std::function<void()> callback) {
    if (!isClosed())
        document().AddUnloadListener(std::move(callback)).keep();
}

void DocumentController::closeOnClick(std::string_view id) {
    onClick(id, [this] { close(); });
}

Ref<ZRTimer> DocumentController::after(double seconds, std::function<void()> callback) {
    return startTimer(seconds, false, std::move(callback));
}

Ref<ZRTimer> DocumentController::every(double seconds, std::function<void()> callback) {
    Ref<ZRTimer> timer = startTimer(seconds, true, callback);
    if (!isClosed())
        callback();
    return timer;
}

RequestMarker DocumentController::netRequest(NetRequest request) {
    return NetController::GetInstance().netRequest(owned(std::move(request)));
}

RequestMarker DocumentController::netWaitRequest(NetRequest request) {
    return NetController::GetInstance().waitRequest(owned(std::move(request)));
}

RequestMarker DocumentController::waitRequest(std::string_view id, NetRequest request) {
    const Ref<rml::Element> element = find(id);
    return element ? WaitRequest(element, std::move(request)) : netWaitRequest(std::move(request));
}

NetRequest DocumentController::owned(NetRequest request) {
    request._owner = this;
    return request;
}

void DocumentController::publishValue(Key name, const Value& value) {
    if (_document.expired())
        return;
    const auto call = [value](Arguments arguments) { return value.call(arguments); };
    document().GetScope().set(name, value.isFunction() ? Value::function(Object::guard(call)) : value);
}

Ref<ZRTimer> DocumentController::startTimer(double seconds, bool repeats, std::function<void()> callback) {
    Ref<ZRTimer> timer = make<ZRTimer>(seconds, repeats, std::move(callback));
    std::erase_if(_timers, [](const ScopedTimer& held) { return !held.isActive(); });
    if (isClosed())
        timer->cancel();
    else
        _timers.emplace_back(timer);
    return timer;
}

void DocumentController::unload() {
    protect([this] { onUnload(); });
    _unloaded = true;
    _timers.clear();
    _owned.clear();
}

} // namespace veldrane
