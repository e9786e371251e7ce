#pragma once

#include "base/Value.h"
#include "game/social/chat/ChatConstants.h"

#include <functional>
#include <string>
#include <string_view>

namespace veldrane::rml {
class Document;
}

/// Sharing a report from mail with the alliance chat.
namespace veldrane::ShareMailUtils {

/// Asks the server for a shared copy of the report, after the checks that may refuse; `callback` gets the answer.
void ShareReportNetRequest(const Ref<rml::Document>& document, const Value& messageId, bool userCanShare,
                           std::function<void(const Value&)> callback);
/// Begins the text of a report shared into a room, by which the chat knows it.
inline constexpr std::string_view kSharedReportMarker = ChatConstants::SHARED_MESSAGE_STR;
/// What a shared report posts: the marker, the id of the shared copy in the server's answer, a blank and the title.
std::string sharedReportText(const Value& answer, std::string_view title);
/// Leaves the report, opens the chat's alliance tab and posts the text there, or says why it cannot.
void ReturnAndPostToChat(std::string_view text);

} // namespace veldrane::ShareMailUtils
