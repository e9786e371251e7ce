#pragma once

#include <string>
#include <vector>

namespace veldrane {

class SandboxProcess;
class Screen;
class TestClient;

/// Waits until the client has no request left, then fails the test for each record of the current player on which
/// the client and the sandbox disagree: a record that only one of them has, or a field that the sandbox saved and the
/// client holds otherwise. Returns whether they agree.
bool expectInStep(TestClient& client, SandboxProcess& sandbox);
/// The same for the records of these server classes only.
bool expectInStep(TestClient& client, SandboxProcess& sandbox, const std::vector<std::string>& serverKeys);

/// Fetches all records of these classes afresh, as after a return to the game, and waits until they are in place.
[[nodiscard]] bool fetchClasses(TestClient& client, const std::vector<std::string>& classKeys);
/// The same for every class of the current player's records that the sandbox keeps and the client knows.
[[nodiscard]] bool fetchAll(TestClient& client, SandboxProcess& sandbox);

/// Fails the test if a spinner or the busy indicator shows, or a button still waits for an answer.
void expectSettled(const Screen& screen);

} // namespace veldrane
