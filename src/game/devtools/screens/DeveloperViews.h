#pragma once

/// The developer pages that debug commands open: a text popup for the server's answers, the payout popup of the
/// subscriptions, the issue form, and the shared placeholder for developer pages of other content.
namespace veldrane::DeveloperViews {

void Register();

} // namespace veldrane::DeveloperViews
