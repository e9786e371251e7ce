#pragma once

namespace veldrane {

class TestClient;

/// Taps the middle of a slot of the city scene with a finger, as a player would, and runs a frame.
void tapSlot(TestClient& client, int slot);

} // namespace veldrane
