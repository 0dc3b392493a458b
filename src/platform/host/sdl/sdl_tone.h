// A square-wave tone on the default audio device, standing in for the PC speaker.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace lv::host::sdl {

class Tone {
public:
    Tone() = default;
    Tone(const Tone&) = delete;
    Tone& operator=(const Tone&) = delete;
    ~Tone() { Close(); }

    // Sounds a square wave of hz, replacing any tone; opens the device on first use.
    // Stays silent, without error, when there is no audio device.
    void Start(unsigned hz);
    // Silences the tone; harmless when none sounds.
    void Stop();
    // Closes the device and the audio subsystem; safe to call more than once.
    void Close();

private:
    bool OpenDevice();
    static void Fill(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device_ = 0;
    bool failed_ = false;           // opening was tried and failed: stay silent
    bool subsystem_ = false;        // this object initialised SDL's audio subsystem
    int rate_ = 44100;
    std::atomic<uint32_t> hz_{0};   // read by the audio thread
    uint64_t phase_ = 0;            // audio thread only: position in the wave, in 1/2^32 cycles
};

}  // namespace lv::host::sdl
