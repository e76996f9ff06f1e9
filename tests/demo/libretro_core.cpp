/*
 * Runs a libretro core from a shared library, frame by frame, with no window or sound. Open binds
 * the core's functions, registers the static callbacks and starts it; LoadGame hands over a ROM;
 * RunFrame lets the core ask for input and deliver a picture, which is converted and kept. The
 * callbacks have no context argument, so they find their object through the global Current, and a
 * process can hold one open core at a time. The calls must come in that order, and the destructor
 * undoes them in reverse.
 */
#include "demo/libretro_core.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace vormel::test {

namespace {

// From the libretro API (libretro.h, API version 1).
constexpr unsigned RetroApiVersion = 1;
constexpr unsigned RetroEnvironmentGetCanDupe = 3;
constexpr unsigned RetroEnvironmentGetSystemDirectory = 9;
constexpr unsigned RetroEnvironmentSetPixelFormat = 10;
constexpr unsigned RetroEnvironmentGetLogInterface = 27;
constexpr unsigned RetroEnvironmentGetSaveDirectory = 31;
constexpr int RetroLogWarn = 2;
constexpr unsigned RetroPixelFormat0Rgb1555 = 0;
constexpr unsigned RetroPixelFormatXrgb8888 = 1;
constexpr unsigned RetroPixelFormatRgb565 = 2;
constexpr unsigned RetroDeviceJoypad = 1;
constexpr unsigned RetroDeviceIdJoypadUp = 4;
constexpr unsigned RetroDeviceIdJoypadDown = 5;
constexpr unsigned RetroMemorySystemRam = 2;
constexpr unsigned RetroMemoryVideoRam = 3;

// Goes to the core by pointer, so the order and types of the fields must match the API's C struct.
// The same holds for TRetroLogCallback.
struct TRetroGameInfo {
    const char* Path;
    const void* Data;
    size_t Size;
    const char* Meta;
};

using TEnvironmentFn = bool (*)(unsigned, void*);
using TVideoRefreshFn = void (*)(const void*, unsigned, unsigned, size_t);
using TAudioSampleFn = void (*)(int16_t, int16_t);
using TAudioSampleBatchFn = size_t (*)(const int16_t*, size_t);
using TInputPollFn = void (*)();
using TInputStateFn = int16_t (*)(unsigned, unsigned, unsigned, unsigned);

using TLogFn = void (*)(int, const char*, ...);
struct TRetroLogCallback {
    TLogFn Log;
};

TLibretroCore* Current = nullptr;  // the one open core the callbacks serve

// The core's warnings and errors go to stderr; its chatter about loading is dropped.
void Log(int Level, const char* Format, ...) {
    if (Level < RetroLogWarn) return;
    va_list Arguments;
    va_start(Arguments, Format);
    std::vfprintf(stderr, Format, Arguments);
    va_end(Arguments);
}

// 5-bit and 6-bit channels widened to 8 bits the usual way (high bits repeated below).
uint32_t Widen5(uint32_t V) { return (V << 3) | (V >> 2); }
// Full scale stays full scale: 0x3F gives 0xFC | 0x03 = 0xFF, and 0x20 gives 0x82.
uint32_t Widen6(uint32_t V) { return (V << 2) | (V >> 4); }

}  // namespace

// The core's entry points, usable until the library is closed. dlsym returns bare addresses, so
// nothing but these declarations ensures that the signatures match the API.
struct TLibretroCore::TApi {
    unsigned (*ApiVersion)();
    void (*SetEnvironment)(TEnvironmentFn);
    void (*SetVideoRefresh)(TVideoRefreshFn);
    void (*SetAudioSample)(TAudioSampleFn);
    void (*SetAudioSampleBatch)(TAudioSampleBatchFn);
    void (*SetInputPoll)(TInputPollFn);
    void (*SetInputState)(TInputStateFn);
    void (*Init)();
    void (*Deinit)();
    void (*SetControllerPortDevice)(unsigned, unsigned);
    bool (*LoadGame)(const TRetroGameInfo*);
    void (*UnloadGame)();
    void (*Run)();
    void* (*GetMemoryData)(unsigned);
    size_t (*GetMemorySize)(unsigned);
};

std::unique_ptr<TLibretroCore> TLibretroCore::Open(const std::string& CorePath,
                                                   const std::string& SystemFolder,
                                                   std::string& Error) {
    // A second core would take over Current, and the first one's callbacks would then write into
    // the wrong object.
    if (Current != nullptr) {
        Error = "another libretro core is open in this process";
        return nullptr;
    }
    // An early return below destroys this object half built. The destructor allows for that: Api_
    // stays null until all functions are bound and the version fits, so it then just closes the
    // library.
    std::unique_ptr<TLibretroCore> Core(new TLibretroCore);
    Core->SystemFolder_ = SystemFolder;
    // RTLD_NOW resolves the library's functions here, so an undefined one fails the load with a
    // message instead of a later call. RTLD_LOCAL keeps its symbols out of the lookups of other
    // libraries.
    Core->Library_ = dlopen(CorePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Core->Library_ == nullptr) {
        Error = "cannot load the libretro core " + CorePath + ": " + dlerror();
        return nullptr;
    }
    auto Api = std::make_unique<TApi>();
    bool Missing = false;
    // Casts the address to the type of the pointer it fills. A missing name does not stop the
    // list; Error ends up with the last one missing, and the check after the list gives up.
    auto Bind = [&](auto& Function, const char* Name) {
        void* Symbol = dlsym(Core->Library_, Name);
        if (Symbol == nullptr) {
            Error = CorePath + " has no " + Name;
            Missing = true;
        }
        Function = reinterpret_cast<std::remove_reference_t<decltype(Function)>>(Symbol);
    };
    Bind(Api->ApiVersion, "retro_api_version");
    Bind(Api->SetEnvironment, "retro_set_environment");
    Bind(Api->SetVideoRefresh, "retro_set_video_refresh");
    Bind(Api->SetAudioSample, "retro_set_audio_sample");
    Bind(Api->SetAudioSampleBatch, "retro_set_audio_sample_batch");
    Bind(Api->SetInputPoll, "retro_set_input_poll");
    Bind(Api->SetInputState, "retro_set_input_state");
    Bind(Api->Init, "retro_init");
    Bind(Api->Deinit, "retro_deinit");
    Bind(Api->SetControllerPortDevice, "retro_set_controller_port_device");
    Bind(Api->LoadGame, "retro_load_game");
    Bind(Api->UnloadGame, "retro_unload_game");
    Bind(Api->Run, "retro_run");
    Bind(Api->GetMemoryData, "retro_get_memory_data");
    Bind(Api->GetMemorySize, "retro_get_memory_size");
    if (Missing) return nullptr;
    // Comes before the other calls into the core, as another version may expect different
    // signatures.
    if (Api->ApiVersion() != RetroApiVersion) {
        Error = CorePath + " speaks another libretro API version";
        return nullptr;
    }
    Core->Api_ = std::move(Api);
    // Must be set before the callbacks are registered: a core may call Environment from within
    // retro_set_environment, and the callback reads Current.
    Current = Core.get();
    Core->Api_->SetEnvironment(&Environment);
    Core->Api_->SetVideoRefresh(&VideoRefresh);
    Core->Api_->SetAudioSample(&AudioSample);
    Core->Api_->SetAudioSampleBatch(&AudioSampleBatch);
    Core->Api_->SetInputPoll(&InputPoll);
    Core->Api_->SetInputState(&InputState);
    Core->Api_->Init();
    Core->Started_ = true;
    return Core;
}

TLibretroCore::~TLibretroCore() {
    // Game, core, library: the library goes last because the functions called here live in it.
    if (Api_ != nullptr) {
        if (GameLoaded_) Api_->UnloadGame();
        if (Started_) Api_->Deinit();
    }
    if (Library_ != nullptr) dlclose(Library_);
    // Cleared at the end, as the core may still use its callbacks while it shuts down.
    if (Current == this) Current = nullptr;
}

bool TLibretroCore::LoadGame(const std::vector<uint8_t>& Rom, const std::string& Name) {
    // The flag drops at once, so that if the new ROM is refused the destructor does not unload the
    // old game a second time.
    if (GameLoaded_) {
        Api_->UnloadGame();
        GameLoaded_ = false;
    }
    // The core may keep the pointers it is given for as long as the game is loaded.
    GameBytes_ = Rom;
    GamePath_ = SystemFolder_ + "/" + Name;
    TRetroGameInfo Game{GamePath_.c_str(), GameBytes_.data(), GameBytes_.size(), nullptr};
    if (!Api_->LoadGame(&Game)) return false;
    GameLoaded_ = true;
    Api_->SetControllerPortDevice(0, RetroDeviceJoypad);
    return true;
}

void TLibretroCore::RunFrame() { Api_->Run(); }

// A view of the core's own memory, not a copy: its contents change as frames run, and it must not
// be used once the game is unloaded. Empty if the core offers no such memory.
std::span<const uint8_t> TLibretroCore::SystemRam() const {
    auto* Data = static_cast<const uint8_t*>(Api_->GetMemoryData(RetroMemorySystemRam));
    if (Data == nullptr) return {};
    return {Data, Api_->GetMemorySize(RetroMemorySystemRam)};
}

std::span<const uint8_t> TLibretroCore::VideoRam() const {
    auto* Data = static_cast<const uint8_t*>(Api_->GetMemoryData(RetroMemoryVideoRam));
    if (Data == nullptr) return {};
    return {Data, Api_->GetMemorySize(RetroMemoryVideoRam)};
}

// Serves the core's requests; Command decides what Data points to. True means the request was met,
// false that the core has to do without.
bool TLibretroCore::Environment(unsigned Command, void* Data) {
    switch (Command) {
        case RetroEnvironmentSetPixelFormat: {
            unsigned Format = *static_cast<const unsigned*>(Data);
            // VideoRefresh can convert formats 0, 1 and 2; refusing another leaves the earlier
            // setting in place.
            if (Format > RetroPixelFormatRgb565) return false;
            Current->PixelFormat_ = Format;
            Current->PixelFormatSet_ = true;
            return true;
        }
        // The core receives a pointer into SystemFolder_, so that string must not change while the
        // core is open.
        case RetroEnvironmentGetSystemDirectory:
        case RetroEnvironmentGetSaveDirectory:
            *static_cast<const char**>(Data) = Current->SystemFolder_.c_str();
            return true;
        case RetroEnvironmentGetLogInterface:
            static_cast<TRetroLogCallback*>(Data)->Log = &Log;
            return true;
        case RetroEnvironmentGetCanDupe:
            *static_cast<bool*>(Data) = false;  // every frame is wanted in full
            return true;
        default:
            return false;  // no options and no other service: the core's defaults
    }
}

// Copies the picture during the call, since the buffer belongs to the core, and turns its pixels
// into 0xRRGGBB. Pitch is the distance between source rows in bytes and may include padding; the
// stored rows are packed Width pixels apart.
void TLibretroCore::VideoRefresh(const void* Data, unsigned Width, unsigned Height, size_t Pitch) {
    TLibretroCore& Core = *Current;
    // Environment has declined duplicate frames, so a null picture is an error. Frame_ keeps the
    // old pixels, and the error stands until the next full frame clears it.
    if (Data == nullptr) {
        Core.FrameError_ = "the core sent a duplicate frame";
        return;
    }
    Core.FrameError_.clear();
    TFrame& Frame = Core.Frame_;
    Frame.Width = static_cast<int>(Width);
    Frame.Height = static_cast<int>(Height);
    Frame.Pixels.resize(static_cast<size_t>(Width) * Height);
    // A core that never asks for a format should deliver 0RGB1555; this one sends 32-bit pixels
    // without asking, which its rows' length gives away.
    unsigned Format = Core.PixelFormat_;
    // At a width of 256, 16-bit pixels fill 512 bytes and 32-bit pixels 1,024, so a pitch of 1,024
    // selects the wide format.
    if (!Core.PixelFormatSet_ && Pitch >= 4 * static_cast<size_t>(Width)) {
        Format = RetroPixelFormatXrgb8888;
    }
    const auto* Bytes = static_cast<const uint8_t*>(Data);
    for (unsigned Y = 0; Y < Height; ++Y) {
        const uint8_t* Row = Bytes + Y * Pitch;
        for (unsigned X = 0; X < Width; ++X) {
            uint32_t Pixel;
            if (Format == RetroPixelFormatXrgb8888) {
                uint32_t Word;
                std::memcpy(&Word, Row + 4 * X, 4);
                // The top byte carries no colour and may hold anything, so it is masked off to
                // keep comparisons to the colour alone.
                Pixel = Word & 0xFFFFFF;
            } else {
                uint16_t Word;
                std::memcpy(&Word, Row + 2 * X, 2);
                uint32_t Red, Green, Blue = Widen5(Word & 0x1F);
                // 0RGB1555 has red from bit 10; RGB565 gives green a sixth bit, which moves red to
                // bit 11. In RGB565 the word 0xF800 becomes 0xFF0000.
                if (Format == RetroPixelFormat0Rgb1555) {
                    Red = Widen5((Word >> 10) & 0x1F);
                    Green = Widen5((Word >> 5) & 0x1F);
                } else {
                    Red = Widen5(Word >> 11);
                    Green = Widen6((Word >> 5) & 0x3F);
                }
                Pixel = Blue | (Green << 8) | (Red << 16);
            }
            Frame.Pixels[Y * Width + X] = Pixel;
        }
    }
}

void TLibretroCore::AudioSample(int16_t, int16_t) {}

// Claims all frames as taken, so the core has no leftover samples to deal with.
size_t TLibretroCore::AudioSampleBatch(const int16_t*, size_t Frames) { return Frames; }

// Nothing to fetch here: InputState reads the held keys straight from Pad_.
void TLibretroCore::InputPoll() {}

// Answers 1 for a held key on the joypad in port 0. Buttons other than up and down, and other
// ports and devices, read as released.
int16_t TLibretroCore::InputState(unsigned Port, unsigned Device, unsigned, unsigned Id) {
    if (Port != 0 || Device != RetroDeviceJoypad) return 0;
    if (Id == RetroDeviceIdJoypadUp) return Current->Pad_.Up ? 1 : 0;
    if (Id == RetroDeviceIdJoypadDown) return Current->Pad_.Down ? 1 : 0;
    return 0;
}

}  // namespace vormel::test
