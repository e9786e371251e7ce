#pragma once

namespace veldrane::GarrisonPage {

/// The hero garrison's page: the building's head, a tab for each garrison slot with its level and what it gives, and a
/// hero cell for each kind of hero from which the player stations a hero in the slot, takes it out, or swaps it with
/// the one who leads; and the page that shows what stationing a hero gives before it is done.
void Register();

} // namespace veldrane::GarrisonPage
