/*
 * Measures a sound's duration from its container's headers alone, without decoding, so that it is
 * known even when there is no device.
 */
#include "platform/audio/Sound.h"

#include <algorithm>

namespace veldrane::audio {
namespace {

/// 0 past the end of the data.
std::uint64_t littleEndian(std::string_view data, std::size_t offset, std::size_t bytes) {
    if (offset + bytes > data.size())
        return 0;
    std::uint64_t value = 0;
    // Goes from the last byte, the highest, to the first: 44 AC 00 00 in hexadecimal gives 44100.
    while (bytes-- > 0)
        value = value << 8 | static_cast<unsigned char>(data[offset + bytes]);
    return value;
}

std::optional<double> quotient(std::uint64_t amount, std::uint64_t perSecond) {
    // Zero stands for a missing field or no audio, so a measured duration is always above 0.
    if (amount == 0 || perSecond == 0)
        return std::nullopt;
    return static_cast<double>(amount) / static_cast<double>(perSecond);
}

std::optional<double> wavDuration(std::string_view data) {
    constexpr std::size_t kFirstChunk = 12;
    constexpr std::size_t kChunkHeader = 8;
    constexpr std::size_t kByteRateOffset = 8;
    std::uint64_t bytesPerSecond = 0;
    for (std::size_t chunk = kFirstChunk; chunk + kChunkHeader <= data.size();) {
        const std::size_t body = chunk + kChunkHeader;
        // Cut to what is there, so a truncated file is measured by the data it has.
        const std::size_t length = std::min<std::size_t>(littleEndian(data, chunk + 4, 4), data.size() - body);
        if (data.substr(chunk, 4) == "fmt ")
            bytesPerSecond = littleEndian(data, body + kByteRateOffset, 4);
        else if (data.substr(chunk, 4) == "data")
            return quotient(length, bytesPerSecond);
        // Chunks are padded to an even length, so a body of 5 bytes takes up 6.
        chunk = body + length + length % 2;
    }
    return std::nullopt;
}

/// The first packet has the sample rate, and each page says how many samples there have been so far.
std::optional<double> oggDuration(std::string_view data) {
    constexpr std::size_t kRateOffset = 12;
    constexpr std::size_t kSampleCountOffset = 6;
    const std::size_t header = data.find("\x01vorbis");
    if (header == data.npos)
        return std::nullopt;
    // The last page holds the total: 88200 samples at a rate of 44100 last 2 seconds. `rfind`
    // cannot fail, as the caller has checked that the data starts with "OggS".
    return quotient(littleEndian(data, data.rfind("OggS") + kSampleCountOffset, 8),
                    littleEndian(data, header + kRateOffset, 4));
}

} // namespace

std::optional<double> Sound::MeasureDuration(std::string_view data) {
    if (data.starts_with("RIFF"))
        return wavDuration(data);
    return data.starts_with("OggS") ? oggDuration(data) : std::nullopt;
}

} // namespace veldrane::audio
