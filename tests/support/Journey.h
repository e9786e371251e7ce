#pragma once

#include "support/SandboxProcess.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <optional>

namespace veldrane {

/// The whole client, from its entry on, against a sandbox of its own. Nothing has crossed the wire until the first
/// frame, so the sandbox can still be told to fail.
///
///     Journey journey;
///     ASSERT_TRUE(journey.reachGame());
///     journey.screen.tap("quests");
class Journey {
public:
    explicit Journey(std::vector<std::string> arguments = {});
    /// A second client, with a home of its own, against the sandbox of another journey, which it must not outlive.
    /// The test activates the client whose singletons it means (`TestClient::activate`).
    explicit Journey(SandboxProcess& shared, std::vector<std::string> arguments = {});
    /// Fails the test if any line that the client logged holds the client token, the stored credential, the session
    /// key or a secret of the configuration.
    ~Journey();

    /// Runs until the splash has closed.
    [[nodiscard]] bool reachGame();
    /// Lets pass the errors that a followed quest's guidance logs where play leaves its way, for runs that play on at
    /// random once a quest's Go has led somewhere: each page that opens after its last mark has shown, and a page of
    /// the step's name that lacks its element, such as the list of a plot or tile where the quest's building cannot
    /// stand.
    void allowGuidanceOffItsWay();
    /// A file of the sandbox's own copy of the sample content.
    std::string servedPath(const std::string& name) const { return _content.path() + "/" + name; }

private:
    TemporaryDirectory _content;
    std::optional<SandboxProcess> _ownSandbox;

public:
    SandboxProcess& sandbox;
    TestClient client;
    Screen screen{client};
};

} // namespace veldrane
