/*
 * Mixes the voices into the sound device through an SDL_mixer hook. The main thread adds voices
 * and steers them through their atomic fields, while the device's thread runs `fill`, which lets
 * each voice add its samples and drops those that are done. `_mutex` guards the list of voices;
 * their positions and current gains are touched by the device's thread alone.
 */
#include "platform/audio/Output.h"

#include "base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include <dlfcn.h>

namespace veldrane::audio {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kSpeakers = 2;
constexpr int kBufferFrames = 1024;

void ignoreAlsaComplaint(const char*, int, const char*, int, const char*, ...) {}

/// The sound library that SDL loads writes its own lines to the terminal while it looks for a device, a dozen on a
/// machine without one. Whether a device opened is what matters, and that is logged below.
void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // Takes the library if it is already loaded, and loads it otherwise. The handle is not closed,
    // so the handler stays installed when SDL opens the device.
    void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        library = dlopen("libasound.so.2", RTLD_LAZY);
    if (!library)
        return;
    if (auto* setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler")))
        setHandler(ignoreAlsaComplaint);
}

} // namespace

bool Voice::addTo(std::vector<float>& mix) {
    // Read once, so that a stop arriving midway waits for the next buffer and gets a full fade.
    const bool ending = stopped;
    if (paused)
        return !ending;
    const float target = ending ? 0 : gain.load();
    // The gain moves linearly across the buffer: from 1 to 0.5 over 2048 samples, sample 1024 is
    // scaled by 0.75. A voice that has not sounded yet starts at its target without a fade-in.
    const float start = currentGain < 0 ? target : currentGain;
    const float step = (target - start) / static_cast<float>(mix.size());
    currentGain = target;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        if (position == samples->size() && looping)
            position = 0;
        // Checked after the wrap, so that a looping voice with no samples ends here instead of
        // reading out of bounds.
        if (position == samples->size())
            return false;
        mix[i] += (*samples)[position++] * (start + step * static_cast<float>(i));
    }
    return !ending;
}

std::unique_ptr<Output> Output::Open() {
    quietAlsa();
    // Allowing no changes makes SDL convert for the hardware, so `fill` can count on 16-bit stereo
    // at this rate.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, kSpeakers, kBufferFrames, nullptr, 0) != 0) {
        log::info("There is no sound device: %s", Mix_GetError());
        return nullptr;
    }
    auto output = std::make_unique<Output>();
    const auto fill = [](void* self, Uint8* bytes, int length) {
        static_cast<Output*>(self)->fill(reinterpret_cast<std::int16_t*>(bytes),
                                         static_cast<std::size_t>(length) / sizeof(std::int16_t));
    };
    Mix_HookMusic(fill, output.get());
    return output;
}

Output::~Output() {
    // Unhooked first, so that the device's thread does not call `fill` on a dying object.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const Samples> Output::decode(std::string_view data) const {
    // The loader converts to the format of the open device, and the 1 has it free the stream.
    // `alen` counts bytes, hence the division below.
    const std::unique_ptr<Mix_Chunk, decltype(&Mix_FreeChunk)> chunk(
        Mix_LoadWAV_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1), Mix_FreeChunk);
    if (!chunk)
        return nullptr;
    const auto* first = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    return std::make_shared<Samples>(first, first + chunk->alen / sizeof(std::int16_t));
}

std::shared_ptr<Voice> Output::addVoice(std::shared_ptr<const Samples> samples) {
    auto voice = std::make_shared<Voice>();
    voice->samples = std::move(samples);
    const std::lock_guard lock(_mutex);
    _voices.push_back(voice);
    return voice;
}

void Output::fill(std::int16_t* samples, std::size_t count) {
    _mix.assign(count, 0);
    {
        const std::lock_guard lock(_mutex);
        std::erase_if(_voices, [&](const std::shared_ptr<Voice>& voice) { return !voice->addTo(_mix); });
    }
    // Voices are summed as floats and clipped once: 30000 and 10000 become 32767 instead of
    // wrapping around.
    std::transform(_mix.begin(), _mix.end(), samples,
                   [](float level) { return static_cast<std::int16_t>(std::clamp(level, -32768.F, 32767.F)); });
}

} // namespace veldrane::audio
