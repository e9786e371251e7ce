#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <set>
#include <string>
#include <string_view>

/// The unread blog posts and the blog's alert level, kept from the login answer and the server's updates, in the
/// shared states `unreadBlogCount` and `blogAlert`; and the mini blog's popup when its posts arrive.
namespace veldrane::EmpireBadge {

inline constexpr std::string_view COMMENT = "empire_comments";
inline constexpr std::string_view kBlogUpdatedEvent = "EVENT_BLOG_UPDATED";
inline constexpr std::string_view kPostCountUpdatedNotification = "blog.post_count_updated";
inline constexpr double kMiniBlogSpread = 60;

/// Resets, applies the login answer's `unread_blog_posts`, and hears the server's updates for the session.
void initialize(const Value& loginResponse);
void applyPayload(const Value& payload);
std::size_t unread_count();
void clear();
/// Raised after each payload.
Signal<>& OnUpdate();
/// Whether the mini blog's check has been scheduled in this session.
bool miniBlogScheduled();
const std::set<std::string, std::less<>>& miniBlogPosts();

} // namespace veldrane::EmpireBadge
