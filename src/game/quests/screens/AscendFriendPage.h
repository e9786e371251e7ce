#pragma once

/// The page of a friend campaign: how long it runs, the invite items left, a field for the friend's empire name, and
/// the invitations sent with their answers.
namespace veldrane::AscendFriendPage {

void Register();

} // namespace veldrane::AscendFriendPage
