/*
 * Drives one markup text and an optional style sheet through a headless document context built
 * anew on each call, while the temporary home directory is shared by all calls.
 */
#pragma once

#include "platform/app/Process.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Context.h"
#include "platform/rml/StyleSheet.h"
#include "support/TemporaryDirectory.h"

namespace veldrane::rml {

/// Takes a document through loading, layout, animation, hit testing and drawing. Nothing may crash, hang or throw.
inline void exercise(std::string_view rml, std::string_view style = {}) {
    static const TemporaryDirectory home;
    platform::Process::Current() = {.directories = {home.path(), home.path(), {}}, .headless = true};
    // Declared before the context and document, so it is destroyed after them.
    const Runtime runtime;
    const Ref<Context> context = make<Context>();
    const Ref<Document> document = context->LoadDocumentFromMemory(rml);
    // Text that yields no document ends here, so its style is never parsed.
    if (!document)
        return;
    document->MergeStyleSheet(StyleSheet::FromText(style));
    context->Update(0.1);
    context->GetElementAtPoint({10, 10});

    auto& window = gfx::Window::GetInstance();
    // The painter borrows the local context by reference, so it must not be called after this
    // function returns.
    const Connection painter =
        window.addPainter(input::Layer::Documents, [&](gfx::Canvas& canvas) { context->Render(canvas); });
    window.capture(0.125);
}

} // namespace veldrane::rml
