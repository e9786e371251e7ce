/*
 * Gives the scene tests a running client and a journal of text lines. Observers and diagnostics
 * hooks append to the journal in the order in which they are called, so comparing it checks both
 * what happened and when. Tests choose what is recorded before they act, then take the lines,
 * which also empties the journal for the next step.
 */
#pragma once

#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/scene/SceneManager.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

using Lines = std::vector<std::string>;

/// A client with a journal, in which scenes, hooks and notifications leave a line each.
class SceneTestFixture : public testing::Test {
protected:
    /// Answers with the lines written since the last call.
    Lines takeJournal() { return std::exchange(journal, {}); }

    // The field is an owned string because the observer uses it long after this call has returned.
    void journalNotification(std::string_view name, std::string field) {
        const auto observer = [this, field](const Notification& notification) {
            journal.push_back(notification.name + " " + notification.userInfo[field].text());
        };
        _observers += ZRNotificationCenter::GetInstance().addObserver(name, observer);
    }

    void journalDiagnostics() { Runtime::install<DiagnosticsHooks, JournalledDiagnostics>(journal); }

    template <class Scene = SceneBase, class... Params> Ref<Scene> addScene(Params&&... params) {
        const auto scene = make<Scene>(std::forward<Params>(params)...);
        manager().addScene(scene);
        return scene;
    }

    static SceneManager& manager() { return SceneManager::GetInstance(); }
    static std::string activeName() { return manager().getActiveSceneName().value_or(""); }

    // Declared before the client and the observers, so it is destroyed after them: both can lead
    // to writes here.
    Lines journal;
    TestClient client;

private:
    struct JournalledDiagnostics final : DiagnosticsHooks {
        explicit JournalledDiagnostics(Lines& lines) : lines(lines) {}

        void trackScene(std::string_view scene) override { write("track ", scene); }
        void trackDocumentPush(std::string_view, std::string_view document) override { write("open ", document); }
        void trackDocumentPop(std::string_view scene) override { write("close in ", scene); }
        void reportUIChange(const std::optional<std::string>& previous, std::string_view current) override {
            // "none" marks a missing previous name, so it can be told apart from one that is
            // present but blank.
            write("health " + previous.value_or("none") + ">", current);
        }
        void addToUIHistory(std::string_view message) override { write("history ", message); }
        void setMetricsTag(std::string_view tag) override { write("tag ", tag); }
        void write(std::string what, std::string_view name) { lines.push_back(what.append(name)); }

        // Refers to the fixture's journal, which has to outlive these hooks.
        Lines& lines;
    };

    Connections _observers;
};

} // namespace veldrane
