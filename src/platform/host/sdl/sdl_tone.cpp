/*
 * Plays a square wave from an SDL audio callback, steered by one atomic frequency. Start opens the
 * device if needed, stores the frequency and unpauses; Fill then makes the samples on SDL's audio
 * thread until Stop stores zero and pauses. A failed open is remembered, even across Close, and
 * not retried.
 */
#include "host/sdl/sdl_tone.h"

#include <cstring>

namespace lv::host::sdl {

namespace {
constexpr int16_t kAmplitude = 4000;  // about 12% of full scale: audible, not harsh
constexpr unsigned kLowestHz = 19;    // lower requests are taken as silence
}  // namespace

bool Tone::OpenDevice() {
    if (device_) return true;
    if (failed_) return false;
    // Started here only when not already running, so that Close ends only what this object began.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failed_ = true;
            return false;
        }
        subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: a tone starts and stops promptly
    want.callback = &Tone::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the rate may differ from the request, so Fill can count on mono 16-bit samples. The
    // device opens paused, which lets rate_ be set before Fill first runs.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        failed_ = true;
        return false;
    }
    rate_ = have.freq;
    return true;
}

void Tone::Fill(void* self, Uint8* stream, int len) {
    auto* tone = static_cast<Tone*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int count = len / int(sizeof(int16_t));
    uint32_t hz = tone->hz_.load(std::memory_order_relaxed);
    if (hz == 0) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    // A fixed-point phase: the wave's cycle is 2^32 steps, high half of it is +, low half -.
    uint64_t step = (uint64_t(hz) << 32) / uint64_t(tone->rate_);
    // At 441 Hz and a rate of 44100 the step is about 2^32 / 100, so the top bit flips every 50
    // samples or so.
    uint32_t phase = uint32_t(tone->phase_);
    for (int i = 0; i < count; ++i) {
        out[i] = (phase & 0x80000000u) ? int16_t(-kAmplitude) : kAmplitude;
        phase += uint32_t(step);
    }
    // Carried over so that the next buffer continues the wave without a jump.
    tone->phase_ = phase;
}

void Tone::Start(unsigned hz) {
    if (hz < kLowestHz) {
        Stop();
        return;
    }
    if (!OpenDevice()) return;
    hz_.store(hz, std::memory_order_relaxed);
    SDL_PauseAudioDevice(device_, 0);
}

void Tone::Stop() {
    hz_.store(0, std::memory_order_relaxed);
    if (device_) SDL_PauseAudioDevice(device_, 1);
}

void Tone::Close() {
    if (device_) {
        // The device goes first: closing it ends the callbacks, which use this object.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    hz_.store(0);
}

}  // namespace lv::host::sdl
