#pragma once

/// The popups that the application's flow opens: the age consent and the offer of a newer client.
namespace veldrane::FlowPopups {

void Register();

} // namespace veldrane::FlowPopups
