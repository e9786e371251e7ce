#pragma once

#include "framework/startup/StartupNotifications.h"
#include "framework/startup/session/SessionBranch.h"
#include "framework/startup/update/ContentBranch.h"

namespace veldrane {

/// Drives the start-up: shows the splash, lets the user choose a server if there is a choice, syncs the content while
/// it starts the session, and hands over to the game when both are done. See docs/startup.md.
class SelfUpdate final : public Singleton<SelfUpdate> {
public:
    static constexpr const char* kSplashMusic = "splash_screen_music.ogg";

    using Bootstrap = std::function<void(const BootstrapData&)>;

    SelfUpdate();

    /// `custom_bootstrap` takes the place of the game's own.
    void start(Bootstrap custom_bootstrap = {});
    /// Closes the splash and stops listening.
    void cleanup();

    static Value getClientData();

    bool isAppBootstrapReady() const { return _session.isCompleted() && _content.isCompleted(); }
    /// Throws ScriptError once the hand-over has happened.
    void startAppBootstrap();

private:
    void attemptLogin();
    void requestMultiServers();
    void processMultiServers(const std::string& payload);
    void processedMultiServers();
    void startParallelLogin();
    void attemptAppBootstrap();

    ContentBranch _content;
    SessionBranch _session;
    Bootstrap _customBootstrap;
    Connection _serverSelected;
    bool _selectServerProcessed = false;
    bool _bootstrapLoaded = false;
};

} // namespace veldrane
