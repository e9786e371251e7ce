/*
 * Gives widget tests a game client, a screen to drive it and a log of callbacks. Tests write their
 * own pages, pass `note` as a callback and compare `calls`, while `tutorial` switches the
 * installed fake.
 */
#pragma once

#include "framework/core/hooks/TutorialHooks.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Context.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

struct FakeTutorial final : TutorialHooks {
    bool isActive() const override { return active; }
    void tryToHighLight() override { ++highlights; }

    bool active = false;
    int highlights = 0;
};

class WidgetFixture : public testing::Test {
protected:
    using Texts = std::vector<std::string>;

    void writePage(const std::string& name, const std::string& attributes = {}, const std::string& body = {}) {
        client.writeContent(name, "<rml><body " + attributes + ">" + body + "</body></rml>");
    }

    /// A callback that adds its name to `calls`.
    std::function<void()> note(std::string name) {
        return [this, name = std::move(name)] { calls.push_back(name); };
    }

    // Declared before the client and so destroyed after it, since callbacks made by `note` write
    // here through `this`.
    Texts calls;
    TestClient client{{.game = true}};
    Screen screen{client};
    FakeTutorial& tutorial = Runtime::install<TutorialHooks, FakeTutorial>();
};

} // namespace veldrane
