#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veldrane::audio {

/// A number, or the label of a labelled parameter.
using ParameterValue = std::variant<double, std::string>;
using Parameters = std::map<std::string, ParameterValue, std::less<>>;

struct EventDescription {
    std::string name;
    std::string sound;
    std::string bus;
    double volume = 1;
    bool loop = false;
    /// The event's own parameters, with their first values.
    Parameters parameters;
    /// A parameter, the event's own or a global one, whose number scales the volume.
    std::string volumeParameter;
};

/// What a bank file holds; docs/audio.md has the format.
struct BankDescription {
    std::vector<std::string> buses;
    Parameters globalParameters;
    std::map<std::string, EventDescription, std::less<>> events;

    /// Nothing, with the reason in `error`, for a malformed text.
    static std::optional<BankDescription> Parse(std::string_view text, std::string& error);
};

/// A handle to a bank, whose events can be played for as long as some handle to it is held.
class Bank final : public Object {
public:
    explicit Bank(std::string fileName) : _fileName(std::move(fileName)) {}

    const std::string& getFileName() const { return _fileName; }
    bool isLoaded() const { return _description != nullptr; }

    /// Tells, once, whether the load succeeded.
    Signal<bool> loaded;

private:
    friend class AudioSystem;

    std::string _fileName;
    std::shared_ptr<const BankDescription> _description;
};

} // namespace veldrane::audio
