#pragma once

#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Context.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace veldrane::rml {

/// A context of its own, wired to the frame, the window and the input of a test client. The screen is 320 x 568.
class DocumentFixture : public testing::Test {
protected:
    DocumentFixture() {
        _connections += platform::Application::GetInstance().onPhase(platform::FramePhase::Documents, [this] {
            context->Update(platform::Clock::GetInstance().getFrameDelta());
        });
        _connections += gfx::Window::GetInstance().addPainter(input::Layer::Documents,
                                                              [this](gfx::Canvas& canvas) { context->Render(canvas); });
        _connections += touch.addReceiver(
            input::Layer::Documents, {[this](const auto& cursor) { return taken = context->ProcessCursor(cursor); },
                                      [this](const auto& key) { return context->ProcessKey(key); },
                                      [this](auto text) { return context->ProcessText(text); }});
    }

    Ref<Document> load(std::string_view body, std::string_view style = {}, std::string_view bodyAttributes = {}) {
        return document = context->LoadDocumentFromMemory(fmt::format(
                   "<rml><head><style>{}</style></head><body {}>{}</body></rml>", style, bodyAttributes, body));
    }

    Ref<Element> byId(std::string_view id) const { return document->GetElementById(id); }

    /// "x y width height" of the border box.
    std::string box(std::string_view id) const {
        const Ref<Element> element = byId(id);
        return fmt::format("{:g} {:g} {:g} {:g}", element->GetAbsoluteLeft(), element->GetAbsoluteTop(),
                           element->GetOffsetWidth(), element->GetOffsetHeight());
    }

    /// Notes "id:type" in `events` whenever one of the events reaches the element.
    void watch(const Ref<Element>& element, std::initializer_list<std::string> types) {
        for (const std::string& type : types) {
            element->BindEvent(
                type, [this, note = element->GetId() + ":" + type](Event&) { events.push_back(note); },
                BindMode::Append);
        }
    }

    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    TestClient client;
    input::Input& touch = input::Input::GetInstance();
    std::vector<std::string> events;
    Ref<Context> context = make<Context>();
    Ref<Document> document;
    /// The context's answer to the last cursor event.
    bool taken = false;

    void TearDown() override { context->closeAll(); }

private:
    Connections _connections;
};

} // namespace veldrane::rml
