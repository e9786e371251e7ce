#include "sandbox/rules/AllRules.h"

#include <string>

namespace veldrane::sandbox {

namespace {

/// The short posts of the news that the game puts before a player once, in a popup of their own. The news desk tells
/// the sessions of a new one with "EVENT_BLOG_UPDATED"; the client then asks which it has yet to show.
struct MiniBlogPost {
    int id;
    const char* subtype;
    const char* title;
    const char* body;
};

constexpr MiniBlogPost kMiniBlogPosts[] = {
    {103, "mini_blog_short", "mini_blog_103_title", "mini_blog_103_body"},
};

bool seen(const Call& call, int id) {
    for (const Value& each : call.player.notes()["mini_blog_seen"].items()) {
        if (each.integer() == id)
            return true;
    }
    return false;
}

Value unseenPosts(Call& call) {
    Value posts = Value::list();
    for (const MiniBlogPost& post : kMiniBlogPosts) {
        if (!seen(call, post.id))
            posts.push(
                {{"blogpost_id", post.id}, {"subtype", post.subtype}, {"title", post.title}, {"body", post.body}});
    }
    return posts;
}

Value recordSeen(Call& call) {
    const int id = call.integer("blogpost_id");
    bool known = false;
    for (const MiniBlogPost& post : kMiniBlogPosts)
        known = known || post.id == id;
    require(known, "error_request_failed");
    if (seen(call, id))
        return Value::map();
    Value list = call.player.notes()["mini_blog_seen"];
    if (!list.isPresent())
        call.player.notes().set("mini_blog_seen", list = Value::list());
    list.push(id);
    return Value::map();
}

} // namespace

void addBlogRules(Rules& rules) {
    rules.actions["blog_user_action/should_user_see_mini_blog"] = unseenPosts;
    rules.actions["blog_user_action/record_seen_mini_blog"] = recordSeen;
}

} // namespace veldrane::sandbox
