#pragma once
// A small libretro front end of our own for the tests: it loads an emulator core with dlopen,
// hands it a ROM, runs frames with no display and no sound, holds buttons of joypad 1, and keeps
// the last frame as 32-bit pixels (blue + 256 green + 65,536 red, as our surfaces). The
// declarations it needs are written here from the public libretro API.
//
// libretro calls back through plain function pointers without a context, so only one core can be
// open in a process at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vormel::test {

struct TFrame {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;  // rows top-down, stride equal to the width
    uint32_t At(int X, int Y) const { return Pixels[static_cast<size_t>(Y * Width + X)]; }
};

struct TJoypad {
    bool Up = false;
    bool Down = false;
};

class TLibretroCore {
public:
    // Opens the core at CorePath and starts it; SystemFolder is what the core is told for its
    // system and save files. Null, with Error set, when the core cannot be used.
    static std::unique_ptr<TLibretroCore> Open(const std::string& CorePath,
                                               const std::string& SystemFolder, std::string& Error);
    ~TLibretroCore();
    TLibretroCore(const TLibretroCore&) = delete;
    TLibretroCore& operator=(const TLibretroCore&) = delete;

    // Powers on the console with Rom (the bytes of a ROM file, as a user would open it) in its
    // slot; a game loaded before is taken out first. False when the core refuses it.
    bool LoadGame(const std::vector<uint8_t>& Rom, const std::string& Name);

    void SetJoypad(TJoypad Pad) { Pad_ = Pad; }
    void RunFrame();

    const TFrame& Frame() const { return Frame_; }
    // The console's work RAM as the core exposes it; empty when it does not.
    std::span<const uint8_t> SystemRam() const;
    // The console's 64 KiB of video memory, as a debugger saves it; empty when the core does not
    // expose it.
    std::span<const uint8_t> VideoRam() const;
    // What went wrong with the last frame (a pixel format or size the front end cannot take).
    const std::string& FrameError() const { return FrameError_; }

private:
    struct TApi;
    TLibretroCore() = default;

    static bool Environment(unsigned Command, void* Data);
    static void VideoRefresh(const void* Data, unsigned Width, unsigned Height, size_t Pitch);
    static void AudioSample(int16_t Left, int16_t Right);
    static size_t AudioSampleBatch(const int16_t* Data, size_t Frames);
    static void InputPoll();
    static int16_t InputState(unsigned Port, unsigned Device, unsigned Index, unsigned Id);

    void* Library_ = nullptr;
    std::unique_ptr<TApi> Api_;
    bool Started_ = false;
    bool GameLoaded_ = false;
    unsigned PixelFormat_ = 0;  // 0RGB1555 until the core asks for another
    bool PixelFormatSet_ = false;
    std::string SystemFolder_;
    std::string GamePath_;
    std::vector<uint8_t> GameBytes_;
    TJoypad Pad_;
    TFrame Frame_;
    std::string FrameError_;
};

}  // namespace vormel::test
