/*
 * Plays and pauses an image's style animation. `destroy` runs on unload, from the destructor or by
 * hand, and is final: nothing sets `_image` again, so a later `rotate` does nothing.
 */
#include "framework/ui/widgets/Spinner.h"

#include "platform/rml/Document.h"

namespace veldrane {

Spinner::Spinner(Ref<rml::Element> image) : _image(std::move(image)) {
    if (!_image)
        return;
    _image->AddClass("rotating_spinner");
    if (const Ref<rml::Document> document = _image->GetOwnerDocument())
        _unloadListener = document->AddUnloadListener(guard([this] { destroy(); }));
}

void Spinner::rotate() {
    if (!_image)
        return;
    _image->SetAttribute("src", "loading_spinner.png");
    _image->SetProperty("animation-play-state", "running");
}

void Spinner::destroy() {
    // Emptying `_image` first makes a second call return early, as when the destructor follows an
    // unload.
    const Ref<rml::Element> image = std::exchange(_image, nullptr);
    if (!image)
        return;
    _unloadListener.disconnect();
    image->SetProperty("rotation", "0");
    image->SetProperty("animation-play-state", "paused");
}

} // namespace veldrane
