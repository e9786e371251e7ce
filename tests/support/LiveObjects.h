#pragma once

#include "base/Ref.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace veldrane {

/// Lists the objects that begin while it lives, so that a leak check can say which classes grew, or which objects
/// outlived the stretch of the run that made them.
///
///     LiveObjects objects;
///     const LiveObjects::Census before = objects.census();
///     ...
///     EXPECT_EQ(Object::LiveCount(), count) << LiveObjects::growth(before, objects.census());
///
///     const int first = objects.nextGeneration();
///     client.restart();
///     EXPECT_TRUE(objects.census(first).empty()) << LiveObjects::listing(objects.census(first));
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
    /// Only of those that began in that generation and live still.
    Census census(int generation) const;
    /// Objects that begin from now on belong to a new generation, whose number it returns; the first one is 0.
    int nextGeneration() { return ++_generation; }

    /// Each class whose count changed, as "Class: before -> after", one a line; textures also by name, and timers by
    /// the function that armed them.
    static std::string growth(const Census& before, const Census& after);
    /// Each class of the census as "Class: count", one a line.
    static std::string listing(const Census& census);

    void began(const Object* object) override { _objects.insert_or_assign(object, _generation); }
    void ended(const Object* object) override { _objects.erase(object); }

private:
    /// Of one generation, or of all of them.
    Census censusOf(std::optional<int> generation) const;

    /// Each live object with the generation in which it began.
    std::unordered_map<const Object*, int> _objects;
    int _generation = 0;
};

} // namespace veldrane
