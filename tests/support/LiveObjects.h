#pragma once

#include "base/Ref.h"

#include <map>
#include <string>
#include <unordered_set>

namespace veldrane {

/// Lists the objects that begin while it lives, so that a leak check can say which classes grew.
///
///     LiveObjects objects;
///     const LiveObjects::Census before = objects.census();
///     ...
///     EXPECT_EQ(Object::LiveCount(), count) << LiveObjects::growth(before, objects.census());
class LiveObjects final : public ObjectWatcher {
public:
    /// How many of each class, by name.
    using Census = std::map<std::string, std::size_t>;

    LiveObjects() { Object::Watch(this); }
    ~LiveObjects() { Object::Watch(nullptr); }
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;

    /// Only of the objects that began after this watcher.
    Census census() const;
    /// Each class whose count changed, as "Class: before -> after", one a line; textures also by name, and timers by
    /// the function that armed them.
    static std::string growth(const Census& before, const Census& after);

    void began(const Object* object) override { _objects.insert(object); }
    void ended(const Object* object) override { _objects.erase(object); }

private:
    std::unordered_set<const Object*> _objects;
};

} // namespace veldrane
