#include "mp3_encoder.h"

#include <lame/lame.h>

#include <memory>

namespace verso::service {

namespace {

struct LameDeleter {
    void operator()(lame_global_flags *flags) const { lame_close(flags); }
};

// Ample for one speaking voice at 22 kHz. At 48 kbps a frame is too short for LAME's
// Info tag, and without it players learn the length only while playing.
constexpr int bitRateKbps = 56;
constexpr int samplesPerBlock = 8192;

} // namespace

std::string encodeMp3(const std::vector<std::int16_t> &samples, int sampleRate)
{
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame)
        return {};
    lame_set_num_channels(lame.get(), 1);
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_mode(lame.get(), MONO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), bitRateKbps);
    lame_set_quality(lame.get(), 5);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0)
        return {};

    std::string out;
    // LAME's documented worst case for one call: 1.25 × samples + 7200 bytes.
    std::vector<unsigned char> buffer(samplesPerBlock * 5 / 4 + 7200);
    std::size_t done = 0;
    while (done < samples.size()) {
        const std::size_t count = std::min<std::size_t>(samplesPerBlock, samples.size() - done);
        // Mono input: LAME reads only the left buffer.
        auto *pcm = const_cast<short *>(reinterpret_cast<const short *>(samples.data() + done));
        const int written = lame_encode_buffer(lame.get(), pcm, pcm, static_cast<int>(count),
                                               buffer.data(), static_cast<int>(buffer.size()));
        if (written < 0)
            return {};
        out.append(reinterpret_cast<const char *>(buffer.data()), static_cast<std::size_t>(written));
        done += count;
    }
    const int flushed = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (flushed < 0)
        return {};
    out.append(reinterpret_cast<const char *>(buffer.data()), static_cast<std::size_t>(flushed));

    // The first frame was reserved for the Info tag; fill it in now that the length is known.
    const std::size_t tagSize = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
    if (tagSize > 0 && tagSize <= out.size())
        out.replace(0, tagSize, reinterpret_cast<const char *>(buffer.data()), tagSize);
    return out;
}

} // namespace verso::service
