#pragma once

#include "support/TemporaryDirectory.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

class SandboxProcess;

/// The real client program, headless, for what only the end of a process can show. All its runs share one home.
class ClientProcess {
public:
    /// The sandbox must outlive the client.
    explicit ClientProcess(const SandboxProcess& sandbox) : _sandbox(sandbox) {}
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    void start(const std::vector<std::string>& arguments = {});
    /// Sends the signal and waits for the end. Returns whether the program ended by itself, with success.
    bool end(int signal);

    /// False if the program ends first, or after a minute.
    [[nodiscard]] bool waitUntil(const std::function<bool()>& done) const;
    /// Waits until the splash has closed.
    [[nodiscard]] bool reachGame() const;

    /// All that the latest run has written.
    std::string output() const;
    const std::string& home() const { return _home.path(); }
    /// That of the latest run, or 0 once it has ended.
    int processId() const { return _processId; }
    bool isRunning() const;

private:
    std::string outputPath() const { return home() + "/output"; }

    const SandboxProcess& _sandbox;
    TemporaryDirectory _home;
    int _processId = 0;
};

} // namespace veldrane
