/*
 * Turns PNG bytes into a grid of screen colours, one per pixel in the picture's row order;
 * DecodePng enforces the upper size limit before decoding, and the lower one is checked here on
 * the decoded size.
 */
#include "image/screenshot.h"

#include "image/png_image.h"

namespace vormel {

namespace {

// The range check must come first, since the decoder keeps indices past the palette. With 16
// colours, index 16 gives NoScreenColour, and so does an entry 0x80FF0000, whose alpha is 0x80.
TScreenColour ColourOfIndex(const TPngImage& Image, uint8_t Index) {
    if (Index >= Image.Colours.size()) return NoScreenColour;
    const uint32_t Colour = Image.Colours[Index];
    if ((Colour >> 24) != 0xFF) return NoScreenColour;
    return ScreenColourOf(Colour & 0x00FFFFFFu);
}

}  // namespace

Result<TScreenPicture> ReadScreenshot(std::span<const uint8_t> Bytes, const std::string& FileName) {
    Result<TPngImage> Png = DecodePng(Bytes, FileName, MostScreenWidth, MostScreenHeight);
    if (!Png) return Png.failure();
    const TPngImage& Image = Png.value();
    if (Image.Width < LeastScreenWidth || Image.Height < LeastScreenHeight) {
        return Error{FileName + " is " + std::to_string(Image.Width) + " x " +
                     std::to_string(Image.Height) +
                     " pixels, smaller than the 256 x 224 of the console's screen: a screenshot of "
                     "the map is taken at its own size, one pixel per pixel."};
    }
    TScreenPicture Screen;
    Screen.Width = Image.Width;
    Screen.Height = Image.Height;
    const size_t Pixels = static_cast<size_t>(Image.Width) * Image.Height;
    Screen.Colours.resize(Pixels);
    for (size_t At = 0; At < Pixels; ++At) {
        // The decoder fills either Indices or Pixels, so Indexed has to be tested before one is
        // read.
        Screen.Colours[At] = Image.Indexed ? ColourOfIndex(Image, Image.Indices[At])
                                           : ScreenColourOf(Image.Pixels[At]);
    }
    return Screen;
}

}  // namespace vormel
