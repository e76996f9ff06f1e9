#include "image/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace vormel {

namespace {

// libpng reports an error by a longjmp back to the setjmp of the function that called it. So
// every call into libpng that can fail is made from a small function below that holds nothing
// with a destructor, the callbacks own nothing either, and everything C++ (vectors, strings,
// the structs' release) lives in the callers above them, which no longjmp ever crosses.

constexpr size_t ProblemSize = 200;

// What the progressive read's callbacks share. libpng is handed the whole file and calls back
// with the header, each row and the end; the rows go straight into Pixels, which is allocated
// before libpng starts (from the header's size, checked against the caller's caps), so that no
// callback allocates or owns anything.
struct TPngPush {
    uint8_t* Pixels;  // Height rows of RowBytes bytes
    size_t Room;      // the bytes at Pixels
    uint32_t Width;
    uint32_t Height;
    size_t RowBytes;  // Width indices, or 4 Width bytes of RGBA
    bool Indexed;     // set by the header's callback
    int StoredBits;   // bits per stored sample, as the file gives them
    bool HeaderRead;
    bool Ended;
    char Problem[ProblemSize];
};

// What the write callbacks share: a buffer grown with realloc (no exception can leave a
// callback) and libpng's message of its error.
struct TPngSink {
    uint8_t* Data;
    size_t Size;
    size_t Capacity;
    char Problem[ProblemSize];
};

void KeepProblem(char* Problem, const char* Message) {
    std::snprintf(Problem, ProblemSize, "%s", Message != nullptr ? Message : "unknown error");
}

void OnReadError(png_structp Png, png_const_charp Message) {
    KeepProblem(static_cast<TPngPush*>(png_get_error_ptr(Png))->Problem, Message);
    png_longjmp(Png, 1);
}

void OnWriteError(png_structp Png, png_const_charp Message) {
    KeepProblem(static_cast<TPngSink*>(png_get_error_ptr(Png))->Problem, Message);
    png_longjmp(Png, 1);
}

// Warnings (an unknown chunk, an index past the palette) are no refusal of libpng's; what
// matters to us is checked on the pixels themselves.
void OnWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp Png, png_bytep Bytes, size_t Count) {
    auto* Sink = static_cast<TPngSink*>(png_get_io_ptr(Png));
    if (Count > Sink->Capacity - Sink->Size) {
        size_t Capacity = Sink->Capacity < 4096 ? 4096 : Sink->Capacity;
        while (Capacity - Sink->Size < Count) Capacity *= 2;
        void* Grown = std::realloc(Sink->Data, Capacity);
        if (Grown == nullptr) png_error(Png, "out of memory");
        Sink->Data = static_cast<uint8_t*>(Grown);
        Sink->Capacity = Capacity;
    }
    std::memcpy(Sink->Data + Sink->Size, Bytes, Count);
    Sink->Size += Count;
}

void FlushBytes(png_structp) {}

// The limits of one read: no picture larger than the caller reads, few ancillary chunks, none
// of them large, and none kept but tRNS (the transparency we look at); text, colour profiles and
// every unknown chunk are dropped unread.
void SetLimits(png_structp Png, int MaxWidth, int MaxHeight) {
    png_set_user_limits(Png, static_cast<png_uint_32>(MaxWidth),
                        static_cast<png_uint_32>(MaxHeight));
    png_set_chunk_cache_max(Png, 128);
    png_set_chunk_malloc_max(Png, 1u << 20);
    png_set_keep_unknown_chunks(Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

// A grey picture of 1 to 4 bits without a transparent level is a picture of colour numbers, as
// paint programs save a tile sheet in grey: each stored level is its index, the levels its table.
bool IsGreyLevelPicture(png_structp Png, png_infop Info) {
    return png_get_color_type(Png, Info) == PNG_COLOR_TYPE_GRAY &&
           png_get_bit_depth(Png, Info) <= 4 && !png_get_valid(Png, Info, PNG_INFO_tRNS);
}

// The header's callback. Indexed pictures come out as one stored index per byte, whatever the
// bit depth and whether or not the index lies inside the palette; every other picture as 8-bit
// RGBA.
void OnHeader(png_structp Png, png_infop Info) {
    auto* Push = static_cast<TPngPush*>(png_get_progressive_ptr(Png));
    Push->HeaderRead = true;
    Push->StoredBits = png_get_bit_depth(Png, Info);
    Push->Indexed =
        png_get_color_type(Png, Info) == PNG_COLOR_TYPE_PALETTE || IsGreyLevelPicture(Png, Info);
    if (Push->Indexed) {
        png_set_packing(Png);
    } else {
        png_set_expand(Png);
        png_set_scale_16(Png);
        png_set_gray_to_rgb(Png);
        png_set_add_alpha(Png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(Png);
    png_read_update_info(Png, Info);
    Push->RowBytes = (Push->Indexed ? 1 : 4) * size_t{Push->Width};
    if (Push->Pixels == nullptr || png_get_image_width(Png, Info) != Push->Width ||
        png_get_image_height(Png, Info) != Push->Height ||
        png_get_rowbytes(Png, Info) != Push->RowBytes ||
        Push->RowBytes * Push->Height > Push->Room) {
        png_error(Png, "its rows are not as long as it says");
    }
}

// Each row of each pass; libpng fills in the pixels of the pass (none for a row it leaves out).
void OnRow(png_structp Png, png_bytep Row, png_uint_32 Number, int) {
    auto* Push = static_cast<TPngPush*>(png_get_progressive_ptr(Png));
    if (Number >= Push->Height) png_error(Png, "it has more rows than it says");
    png_progressive_combine_row(Png, Push->Pixels + Number * Push->RowBytes, Row);
}

void OnEnd(png_structp Png, png_infop) {
    static_cast<TPngPush*>(png_get_progressive_ptr(Png))->Ended = true;
}

// The whole file through libpng's progressive reader. Unlike the sequential one, which after the
// last row inflates whatever compressed data follows only to find where it ends (a small file
// can make that take minutes), it stops inflating at the first byte past the pixels and passes
// over the rest of the file's chunks, checking only their structure.
bool ReadAll(png_structp Png, png_infop Info, TPngPush& Push, std::span<const uint8_t> Bytes,
             int MaxWidth, int MaxHeight) {
    if (setjmp(png_jmpbuf(Png))) return false;
    SetLimits(Png, MaxWidth, MaxHeight);
    png_set_progressive_read_fn(Png, &Push, OnHeader, OnRow, OnEnd);
    png_process_data(Png, Info, const_cast<png_bytep>(Bytes.data()), Bytes.size());
    if (!Push.Ended) png_error(Png, "the file ends inside the picture");
    return true;
}

struct TPngHeader {
    png_uint_32 Width, Height;
    int BitDepth, ColourType;
};

// The parts of one PNG to write: its header, palette (when indexed) and rows.
struct TPngWriteJob {
    TPngHeader Header;
    const png_color* Palette;
    int PaletteSize;
    png_bytepp Rows;
};

bool WriteImage(png_structp Png, png_infop Info, const TPngWriteJob& Job) {
    if (setjmp(png_jmpbuf(Png))) return false;
    png_set_IHDR(Png, Info, Job.Header.Width, Job.Header.Height, Job.Header.BitDepth,
                 Job.Header.ColourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (Job.Palette != nullptr) png_set_PLTE(Png, Info, Job.Palette, Job.PaletteSize);
    png_write_info(Png, Info);
    if (Job.Header.BitDepth < 8) png_set_packing(Png);
    png_write_image(Png, Job.Rows);
    png_write_end(Png, Info);
    return true;
}

class TReadStructs {
public:
    explicit TReadStructs(TPngPush& Push)
        : Png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &Push, OnReadError, OnWarning)) {
        if (Png != nullptr) Info = png_create_info_struct(Png);
    }
    ~TReadStructs() { png_destroy_read_struct(&Png, Info != nullptr ? &Info : nullptr, nullptr); }
    TReadStructs(const TReadStructs&) = delete;
    TReadStructs& operator=(const TReadStructs&) = delete;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

class TWriteStructs {
public:
    explicit TWriteStructs(TPngSink& Sink)
        : Sink(Sink),
          Png(png_create_write_struct(PNG_LIBPNG_VER_STRING, &Sink, OnWriteError, OnWarning)) {
        if (Png != nullptr) Info = png_create_info_struct(Png);
        if (Info != nullptr) png_set_write_fn(Png, &Sink, WriteBytes, FlushBytes);
    }
    ~TWriteStructs() {
        png_destroy_write_struct(&Png, Info != nullptr ? &Info : nullptr);
        std::free(Sink.Data);
    }
    TWriteStructs(const TWriteStructs&) = delete;
    TWriteStructs& operator=(const TWriteStructs&) = delete;
    TPngSink& Sink;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

Result<std::vector<uint8_t>> Write(TPngWriteJob Job, std::vector<uint8_t>& Bytes, size_t RowBytes) {
    std::vector<png_bytep> Rows(Job.Header.Height);
    for (size_t Y = 0; Y < Rows.size(); ++Y) Rows[Y] = Bytes.data() + Y * RowBytes;
    Job.Rows = Rows.data();
    TPngSink Sink{nullptr, 0, 0, ""};
    TWriteStructs Structs(Sink);
    if (Structs.Info == nullptr) return Error{"The PNG writer ran out of memory"};
    if (!WriteImage(Structs.Png, Structs.Info, Job)) {
        return Error{std::string("The PNG writer failed to encode the picture (") + Sink.Problem +
                     ")"};
    }
    return std::vector<uint8_t>(Sink.Data, Sink.Data + Sink.Size);
}

std::string SizeText(uint64_t Width, uint64_t Height) {
    return std::to_string(Width) + " x " + std::to_string(Height);
}

uint32_t BigEndian32(const uint8_t* Bytes) {
    return uint32_t{Bytes[0]} << 24 | uint32_t{Bytes[1]} << 16 | uint32_t{Bytes[2]} << 8 | Bytes[3];
}

// The size a PNG's header gives (its colour type is byte 25), read before libpng refuses a picture
// larger than its limits, so that the refusal can say how large it is.
bool StatedSize(std::span<const uint8_t> Bytes, uint32_t& Width, uint32_t& Height) {
    constexpr uint8_t Start[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (Bytes.size() < 26 || std::memcmp(Bytes.data(), Start, sizeof Start) != 0) return false;
    Width = BigEndian32(Bytes.data() + 16);
    Height = BigEndian32(Bytes.data() + 20);
    return true;
}

void TakePalette(png_structp Png, png_infop Info, TPngImage& Decoded) {
    png_colorp Palette = nullptr;
    int Count = 0;
    png_get_PLTE(Png, Info, &Palette, &Count);
    png_bytep Alpha = nullptr;
    int Transparent = 0;
    png_get_tRNS(Png, Info, &Alpha, &Transparent, nullptr);
    for (int I = 0; I < Count; ++I) {
        const uint32_t A = I < Transparent ? Alpha[I] : 0xFF;
        Decoded.Colours.push_back(A << 24 | uint32_t{Palette[I].red} << 16 |
                                  uint32_t{Palette[I].green} << 8 | Palette[I].blue);
    }
}

void TakeGreyLevels(int StoredBits, TPngImage& Decoded) {
    const int Levels = 1 << StoredBits;
    for (int Level = 0; Level < Levels; ++Level) {
        const uint32_t Grey = static_cast<uint32_t>(Level * 255 / (Levels - 1));
        Decoded.Colours.push_back(0xFF000000u | Grey << 16 | Grey << 8 | Grey);
    }
}

void TakeRgba(const std::vector<uint8_t>& Rgba, TPngImage& Decoded) {
    const size_t Count = static_cast<size_t>(Decoded.Width) * Decoded.Height;
    Decoded.Pixels.resize(Count);
    Decoded.Alphas.resize(Count);
    for (size_t I = 0; I < Count; ++I) {
        const uint8_t* Pixel = Rgba.data() + 4 * I;
        Decoded.Pixels[I] = uint32_t{Pixel[0]} << 16 | uint32_t{Pixel[1]} << 8 | Pixel[2];
        Decoded.Alphas[I] = Pixel[3];
    }
}

}  // namespace

Result<std::vector<uint8_t>> EncodePng(const TSurface& Surface) {
    if (Surface.Width <= 0 || Surface.Height <= 0) {
        return Error{"Cannot make a picture of that size"};
    }
    const size_t RowBytes = 3 * static_cast<size_t>(Surface.Width);
    std::vector<uint8_t> Bytes(RowBytes * static_cast<size_t>(Surface.Height));
    uint8_t* Out = Bytes.data();
    for (int Y = 0; Y < Surface.Height; ++Y) {
        for (int X = 0; X < Surface.Width; ++X) {
            const uint32_t Pixel = Surface.At(X, Y);
            *Out++ = static_cast<uint8_t>(Pixel >> 16);
            *Out++ = static_cast<uint8_t>(Pixel >> 8);
            *Out++ = static_cast<uint8_t>(Pixel);
        }
    }
    const TPngHeader Header{static_cast<png_uint_32>(Surface.Width),
                            static_cast<png_uint_32>(Surface.Height), 8, PNG_COLOR_TYPE_RGB};
    return Write({Header, nullptr, 0, nullptr}, Bytes, RowBytes);
}

Result<std::vector<uint8_t>> EncodeIndexedPng(int Width, int Height,
                                              std::span<const uint8_t> Indices,
                                              std::span<const uint32_t> Colours) {
    if (Width <= 0 || Height <= 0 || Colours.empty() || Colours.size() > 256 ||
        Indices.size() != static_cast<size_t>(Width) * Height) {
        return Error{"Cannot make an indexed picture of that size"};
    }
    std::vector<png_color> Palette;
    for (uint32_t Colour : Colours) {
        Palette.push_back({static_cast<png_byte>(Colour >> 16), static_cast<png_byte>(Colour >> 8),
                           static_cast<png_byte>(Colour)});
    }
    for (uint8_t Index : Indices) {
        if (Index >= Colours.size()) return Error{"An index lies outside the palette"};
    }
    // The fewest bits per pixel that hold every palette index.
    int BitDepth = 8;
    for (int Bits : {1, 2, 4}) {
        if (Colours.size() <= (size_t{1} << Bits)) {
            BitDepth = Bits;
            break;
        }
    }
    std::vector<uint8_t> Bytes(Indices.begin(), Indices.end());
    const TPngHeader Header{static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height),
                            BitDepth, PNG_COLOR_TYPE_PALETTE};
    return Write({Header, Palette.data(), static_cast<int>(Palette.size()), nullptr}, Bytes,
                 static_cast<size_t>(Width));
}

Result<TPngImage> DecodePng(std::span<const uint8_t> Bytes, const std::string& FileName,
                            int MaxWidth, int MaxHeight) {
    uint32_t StatedWidth = 0, StatedHeight = 0;
    if (StatedSize(Bytes, StatedWidth, StatedHeight) &&
        (StatedWidth > static_cast<uint32_t>(MaxWidth) ||
         StatedHeight > static_cast<uint32_t>(MaxHeight))) {
        return Error{FileName + " is " + SizeText(StatedWidth, StatedHeight) +
                     " pixels, larger than the " + SizeText(MaxWidth, MaxHeight) +
                     " this command reads."};
    }
    // The pixels, allocated here, outside every callback: one index each for a picture the
    // header says is indexed, otherwise room for RGBA (a grey one may turn out to be either). A
    // file without a PNG header gets none, and libpng's refusal.
    std::vector<uint8_t> Stored;
    if (StatedSize(Bytes, StatedWidth, StatedHeight)) {
        const bool Palette = Bytes[25] == PNG_COLOR_TYPE_PALETTE;
        Stored.resize((Palette ? 1 : 4) * size_t{StatedWidth} * StatedHeight);
    }
    TPngPush Push{Stored.empty() ? nullptr : Stored.data(),
                  Stored.size(),
                  StatedWidth,
                  StatedHeight,
                  0,
                  false,
                  0,
                  false,
                  false,
                  ""};
    TReadStructs Structs(Push);
    if (Structs.Info == nullptr) return Error{FileName + " cannot be read: out of memory."};
    if (!ReadAll(Structs.Png, Structs.Info, Push, Bytes, MaxWidth, MaxHeight)) {
        if (!Push.HeaderRead) {
            return Error{FileName + " is not a PNG picture that can be read (" + Push.Problem +
                         ")."};
        }
        return Error{FileName + " is a damaged PNG picture (" + Push.Problem + ")."};
    }
    TPngImage Decoded;
    Decoded.Width = static_cast<int>(StatedWidth);
    Decoded.Height = static_cast<int>(StatedHeight);
    Decoded.Indexed = Push.Indexed;
    if (png_get_color_type(Structs.Png, Structs.Info) == PNG_COLOR_TYPE_PALETTE) {
        TakePalette(Structs.Png, Structs.Info, Decoded);
    } else if (Decoded.Indexed) {
        TakeGreyLevels(Push.StoredBits, Decoded);
    }
    Stored.resize(Push.RowBytes * StatedHeight);
    if (Decoded.Indexed) {
        Decoded.Indices = std::move(Stored);
    } else {
        TakeRgba(Stored, Decoded);
    }
    return Decoded;
}

}  // namespace vormel
