#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace AUDIOGROUP {
inline constexpr const char* SFX = "SFX";
inline constexpr const char* MUSIC = "MUSIC";
/// For the sounds that prefabs play; it lies inside SFX.
inline constexpr const char* PREFAB = "defaultPrefabSoundGroup";
} // namespace AUDIOGROUP

struct SoundDefinition {
    std::string file;
    std::string group;
    double volume = 1;
    /// An audio event, which is tried before the file.
    std::string event;
    /// A bank that the scene music loads before it plays.
    std::string bank;

    bool operator==(const SoundDefinition&) const = default;
};

/// A definition that can be a constant.
struct SoundLiteral {
    std::string_view file;
    std::string_view group = AUDIOGROUP::SFX;
    double volume = 1;
    std::string_view event;
    std::string_view bank;
};

/// No sound, one definition, or several of which one is picked each time it is played.
class SoundEntry {
public:
    SoundEntry() = default;
    SoundEntry(SoundDefinition definition) : _definitions{std::move(definition)} {}
    SoundEntry(std::vector<SoundDefinition> definitions) : _definitions(std::move(definitions)) {}
    SoundEntry(const SoundLiteral& literal) { add(literal); }
    template <std::size_t Count> SoundEntry(const SoundLiteral (&literals)[Count]) {
        for (const SoundLiteral& literal : literals)
            add(literal);
    }

    const std::vector<SoundDefinition>& definitions() const { return _definitions; }
    explicit operator bool() const { return !_definitions.empty(); }
    bool operator==(const SoundEntry&) const = default;

private:
    void add(const SoundLiteral& literal) {
        _definitions.push_back({std::string(literal.file), std::string(literal.group), literal.volume,
                                std::string(literal.event), std::string(literal.bank)});
    }

    std::vector<SoundDefinition> _definitions;
};

} // namespace veldrane
