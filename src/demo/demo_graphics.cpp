// The demo tile set, drawn piece by piece from simple shapes: every tile is first painted in
// colour words (see demo_tileset.h) and then stored as the colour numbers of its palette.

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

#include "demo/demo_data.h"
#include "demo/demo_random.h"
#include "demo/demo_tileset.h"
#include "render/tile_store.h"

namespace vormel {

namespace {

using namespace demo;

struct TCanvas {
    uint8_t Color[8][8];  // [y][x], colour words
};

struct TBigCanvas {
    uint8_t Color[16][16];
};

void Fill(TCanvas& Canvas, uint8_t Color) {
    for (auto& Row : Canvas.Color) {
        for (uint8_t& Pixel : Row) Pixel = Color;
    }
}

// Points wrap around the tile, so textures made this way join seamlessly between tiles.
void PutWrapped(TCanvas& Canvas, int X, int Y, uint8_t Color) {
    Canvas.Color[(Y % 8 + 8) % 8][(X % 8 + 8) % 8] = Color;
}

uint8_t ColorNumber(uint8_t Palette, uint8_t Color) {
    if (Color == Black) {
        assert(Palette == 4);
        return 0;
    }
    int Number = Color - 7 * (Palette - 4) + 1;
    assert(Number >= 1 && Number <= 15);
    return static_cast<uint8_t>(Number);
}

void StoreTile(std::vector<uint8_t>& Graphics, uint16_t Tile, const TCanvas& Canvas,
               uint8_t Palette) {
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            Graphics[TileBytes * Tile + 8 * Y + X] = ColorNumber(Palette, Canvas.Color[Y][X]);
        }
    }
}

void StoreTile(std::vector<uint8_t>& Graphics, uint16_t Tile, const TCanvas& Canvas) {
    StoreTile(Graphics, Tile, Canvas, DemoTilePalette(Tile));
}

// A 2 x 2 piece goes to First (top-left), First + 1, First + 2 and First + 3 (bottom-right).
void StoreBigTile(std::vector<uint8_t>& Graphics, uint16_t First, const TBigCanvas& Big) {
    for (int Part = 0; Part < 4; ++Part) {
        TCanvas Canvas;
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                Canvas.Color[Y][X] = Big.Color[8 * (Part / 2) + Y][8 * (Part % 2) + X];
            }
        }
        StoreTile(Graphics, static_cast<uint16_t>(First + Part), Canvas);
    }
}

double Abs(double V) { return V < 0 ? -V : V; }
double Min(double A, double B) { return A < B ? A : B; }
double Max(double A, double B) { return A > B ? A : B; }

double SquareRoot(double V) {
    if (V <= 0) return 0;
    double R = V > 1 ? V : 1;
    for (int I = 0; I < 40; ++I) R = 0.5 * (R + V / R);
    return R;
}

// Distance from the centre of pixel (X, Y) to the segment A-B, in pixels.
double SegmentDistance(int X, int Y, double AX, double AY, double BX, double BY) {
    double PX = X + 0.5 - AX, PY = Y + 0.5 - AY;
    double DX = BX - AX, DY = BY - AY;
    double Length2 = DX * DX + DY * DY;
    double T = Length2 > 0 ? (PX * DX + PY * DY) / Length2 : 0;
    T = Min(1.0, Max(0.0, T));
    double EX = PX - T * DX, EY = PY - T * DY;
    return SquareRoot(EX * EX + EY * EY);
}

// Sides as in demo_tileset.h: bit 0 north, 1 east, 2 south, 3 west.
constexpr double SideX[4] = {4, 8, 4, 0};
constexpr double SideY[4] = {0, 4, 8, 4};

// Distance from the pixel centre to the nearest of the sides in Links, or to the tile's centre
// when Links is empty: the skeleton of a river or road that leaves by those sides.
double LinkDistance(int X, int Y, int Links) {
    double Best = SegmentDistance(X, Y, 4, 4, 4, 4);
    for (int Side = 0; Side < 4; ++Side) {
        if (Links & (1 << Side)) {
            Best = Min(Best, SegmentDistance(X, Y, 4, 4, SideX[Side], SideY[Side]));
        }
    }
    return Best;
}

// Distance from the pixel centre to the nearest tile edge among the sides in Sides; 99 if none.
double EdgeDistance(int X, int Y, int Sides) {
    double Best = 99;
    if (Sides & 1) Best = Min(Best, Y + 0.5);
    if (Sides & 2) Best = Min(Best, 7.5 - X);
    if (Sides & 4) Best = Min(Best, 7.5 - Y);
    if (Sides & 8) Best = Min(Best, X + 0.5);
    return Best;
}

// Corner blend: 1 at the corners set in Corners, 0 at the others, bilinear in between. Cells
// that share an edge agree along it, so coast lines drawn at one level join up across tiles.
double CornerBlend(int X, int Y, int Corners) {
    double U = (X + 0.5) / 8, V = (Y + 0.5) / 8;
    double TL = Corners & 1, TR = (Corners >> 1) & 1, BL = (Corners >> 2) & 1,
           BR = (Corners >> 3) & 1;
    return TL * (1 - U) * (1 - V) + TR * U * (1 - V) + BL * (1 - U) * V + BR * U * V;
}

// ---- Ground textures -------------------------------------------------------------------------

void GrassTexture(TCanvas& Canvas, uint32_t Salt, int Tufts, int Flowers) {
    Fill(Canvas, Grass);
    for (int I = 0; I < Tufts; ++I) {
        uint32_t H = Hash(Salt, 11, I);
        int X = H % 8, Y = (H >> 3) % 8;
        PutWrapped(Canvas, X - 1, Y - 1, GrassDark);
        PutWrapped(Canvas, X, Y, GrassDark);
        PutWrapped(Canvas, X + 1, Y - 1, GrassDark);
        PutWrapped(Canvas, X, Y - 2, GrassLight);
    }
    for (int I = 0; I < Flowers; ++I) {
        uint32_t H = Hash(Salt, 12, I);
        PutWrapped(Canvas, H % 8, (H >> 3) % 8, I % 2 ? SandLight : Foam);
    }
}

void SandTexture(TCanvas& Canvas, uint32_t Salt, int Dots) {
    Fill(Canvas, SandLight);
    for (int I = 0; I < Dots; ++I) {
        uint32_t H = Hash(Salt, 21, I);
        PutWrapped(Canvas, H % 8, (H >> 3) % 8, SandDark);
    }
}

void ShallowTexture(TCanvas& Canvas, uint32_t Salt, int Ripples) {
    Fill(Canvas, Shallow);
    for (int I = 0; I < Ripples; ++I) {
        uint32_t H = Hash(Salt, 31, I);
        int X = H % 8, Y = (H >> 3) % 8;
        PutWrapped(Canvas, X, Y, ShallowLight);
        PutWrapped(Canvas, X + 1, Y, ShallowLight);
    }
}

void DeepTexture(TCanvas& Canvas, uint32_t Salt, int Waves) {
    Fill(Canvas, Deep);
    for (int I = 0; I < Waves; ++I) {
        uint32_t H = Hash(Salt, 41, I);
        int X = H % 8, Y = (H >> 3) % 8;
        PutWrapped(Canvas, X, Y, WaveLight);
        PutWrapped(Canvas, X + 1, Y - 1, WaveLight);
        PutWrapped(Canvas, X + 2, Y - 1, WaveLight);
        PutWrapped(Canvas, X + 3, Y, WaveLight);
        PutWrapped(Canvas, X + 1, Y, DeepDark);
        PutWrapped(Canvas, X + 2, Y, DeepDark);
    }
}

// ---- Water and coast -------------------------------------------------------------------------

// Land rises where the corner blend passes one half: grass, a beach, a line of surf, shallows.
void DrawCoast(TCanvas& Canvas, int Corners, uint32_t Salt) {
    TCanvas Land, Water;
    GrassTexture(Land, Salt, 1, 0);
    ShallowTexture(Water, Salt, 2);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            double L = CornerBlend(X, Y, Corners);
            if (L >= 0.62) {
                Canvas.Color[Y][X] = Land.Color[Y][X];
            } else if (L >= 0.5) {
                Canvas.Color[Y][X] = L >= 0.56 ? SandLight : SandDark;
            } else if (L >= 0.41) {
                Canvas.Color[Y][X] = Foam;
            } else if (L >= 0.3) {
                Canvas.Color[Y][X] = ShallowLight;
            } else {
                Canvas.Color[Y][X] = Water.Color[Y][X];
            }
        }
    }
}

void DrawShelf(TCanvas& Canvas, int Corners, uint32_t Salt) {
    TCanvas Upper, Lower;
    ShallowTexture(Upper, Salt, 1);
    DeepTexture(Lower, Salt, 0);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            double S = CornerBlend(X, Y, Corners);
            bool Dither = S >= 0.4 && S < 0.6;
            bool IsShallow = Dither ? (X + Y) % 2 == 0 : S >= 0.5;
            Canvas.Color[Y][X] = IsShallow ? Upper.Color[Y][X] : Lower.Color[Y][X];
        }
    }
}

// Grass with water along the skeleton of Links and a dark bank on either side.
void DrawRiver(TCanvas& Canvas, int Links, uint32_t Salt) {
    GrassTexture(Canvas, Salt, 2, 0);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            double D = LinkDistance(X, Y, Links);
            double Width = Links == 0 ? 2.6 : 2.0;
            if (D <= Width) {
                bool Glint = D < 0.8 && Hash(Salt, X, Y) % 5 == 0;
                Canvas.Color[Y][X] = Glint ? ShallowLight : Shallow;
            } else if (D <= Width + 0.75) {
                Canvas.Color[Y][X] = GrassDark;
            }
        }
    }
}

// The coast with sea to the west (Northward false) or north, and a river arriving from the
// opposite side that runs into the sea.
void DrawRiverMouth(TCanvas& Canvas, bool Northward, uint32_t Salt) {
    DrawCoast(Canvas, Northward ? 12 : 10, Salt);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            double D =
                Northward ? SegmentDistance(X, Y, 4, 8, 4, 0) : SegmentDistance(X, Y, 8, 4, 0, 4);
            int Along = Northward ? Y : X;
            if (D <= 2.0 && Along >= 3) {
                Canvas.Color[Y][X] = Shallow;
            } else if (D <= 2.75 && Along >= 4) {
                Canvas.Color[Y][X] = SandDark;
            }
        }
    }
}

// Planks across a river; Vertical: the road runs north-south over a west-east river.
void DrawBridge(TCanvas& Canvas, bool Vertical, uint32_t Salt) {
    TCanvas Plain;
    DrawRiver(Plain, Vertical ? 10 : 5, Salt);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            int Along = Vertical ? Y : X;   // along the road
            int Across = Vertical ? X : Y;  // across the road
            uint8_t Color = Plain.Color[Y][X];
            if (Across == 3 || Across == 4) {
                Color = (Along == 0 || Along == 7) ? Road : (Along % 2 ? Wood : Road);
            } else if (Across == 2 || Across == 5) {
                if (Along >= 1 && Along <= 6) Color = ForestDark;
            }
            if ((Across == 1 || Across == 6) && (Along == 1 || Along == 6)) Color = ForestDark;
            Canvas.Color[Y][X] = Color;
        }
    }
}

// ---- Open land -------------------------------------------------------------------------------

void DrawSand(TCanvas& Canvas, int Variant) {
    SandTexture(Canvas, 100 + Variant, 3 + Variant);
    if (Variant == 2) {
        for (int X = 1; X < 6; ++X) Canvas.Color[4 + (X == 1 || X == 5)][X] = SandDark;
    }
    if (Variant == 3) {
        // A small cactus.
        for (int Y = 2; Y <= 6; ++Y) Canvas.Color[Y][4] = GrassDark;
        Canvas.Color[3][2] = GrassDark;
        Canvas.Color[4][2] = GrassDark;
        Canvas.Color[4][3] = GrassDark;
        Canvas.Color[2][6] = GrassDark;
        Canvas.Color[3][6] = GrassDark;
        Canvas.Color[3][5] = GrassDark;
        Canvas.Color[2][4] = Grass;
        Canvas.Color[7][4] = SandDark;
        Canvas.Color[7][5] = SandDark;
    }
}

// Sand that gives way to grass towards the sides in Sides.
void DrawDesertEdge(TCanvas& Canvas, int Sides) {
    TCanvas Sand, Ground;
    SandTexture(Sand, 200 + Sides, 3);
    GrassTexture(Ground, 200 + Sides, 1, 0);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            double D = EdgeDistance(X, Y, Sides) - HashUnit(Sides, X, Y) * 1.2;
            uint8_t Color = Sand.Color[Y][X];
            if (D < 1.8) Color = SandDark;
            if (D < 1.0) Color = Ground.Color[Y][X];
            Canvas.Color[Y][X] = Color;
        }
    }
}

// Ground is grass or sand; the road runs along the skeleton of Links.
void DrawRoad(TCanvas& Canvas, int Links, bool OnSand, uint32_t Salt) {
    if (OnSand) {
        SandTexture(Canvas, Salt, 2);
    } else {
        GrassTexture(Canvas, Salt, 1, 0);
    }
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            double D = LinkDistance(X, Y, Links);
            if (Links == 0 ? D <= 2.3 : D <= 1.0) {
                Canvas.Color[Y][X] = Hash(Salt, X, Y) % 7 == 0 ? SandDark : Road;
            } else if (D <= 1.7 && !OnSand) {
                Canvas.Color[Y][X] = GrassDark;
            } else if (D <= 1.7) {
                Canvas.Color[Y][X] = SandDark;
            }
        }
    }
}

// ---- Woods and hills -------------------------------------------------------------------------

// Round tree crowns on a square lattice; crowns reach over the sides the forest goes on
// (Closed) and shrink away from the others, where grass shows.
void DrawForest(TCanvas& Canvas, int Closed, uint32_t Salt, int Variant) {
    int Open = ~Closed & 15;
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            Canvas.Color[Y][X] = EdgeDistance(X, Y, Open) < 1.5 ? Grass : ForestDark;
        }
    }
    if (Open) {
        GrassTexture(Canvas, Salt, 0, 0);
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                if (EdgeDistance(X, Y, Open) >= 1.5) Canvas.Color[Y][X] = ForestDark;
            }
        }
    }
    struct TCrown {
        double X, Y;
    };
    // Rows of crowns from the top, so that lower crowns overlap the ones behind them.
    const TCrown Lattice[] = {{2, -2}, {6, -2}, {0, 2},  {4, 2},  {8, 2},  {2, 6},
                              {6, 6},  {-2, 6}, {10, 6}, {0, 10}, {4, 10}, {8, 10}};
    for (const TCrown& Base : Lattice) {
        double CX = Base.X + (Variant == 1 ? 0.5 : 0), CY = Base.Y;
        int Crosses = (CY < 0 ? 1 : 0) | (CX >= 8 ? 2 : 0) | (CY >= 8 ? 4 : 0) | (CX < 0 ? 8 : 0);
        if (Crosses & Open) continue;
        double Radius = 2.4;
        if (Open & 1) Radius = Min(Radius, CY - 0.3);
        if (Open & 2) Radius = Min(Radius, 8 - CX - 0.3);
        if (Open & 4) Radius = Min(Radius, 8 - CY - 0.3);
        if (Open & 8) Radius = Min(Radius, CX - 0.3);
        if (Radius < 1.2) continue;
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                double DX = X + 0.5 - CX, DY = Y + 0.5 - CY;
                if (DX * DX + DY * DY > Radius * Radius) continue;
                uint8_t Color = ForestMid;
                if (DX + DY < -1.3) Color = ForestLight;
                if (DX + DY > 1.5) Color = ForestDark;
                if (Variant == 2 && DX + DY < -0.6 && Hash(Salt, X, Y) % 3 == 0) {
                    Color = GrassLight;
                }
                Canvas.Color[Y][X] = Color;
            }
        }
        // A trunk shows under crowns at the southern edge of the forest.
        int TX = static_cast<int>(CX), TY = static_cast<int>(CY + Radius);
        if ((Open & 4) && TY >= 0 && TY < 8 && TX >= 0 && TX < 8) Canvas.Color[TY][TX] = Trunk;
    }
    if (Variant == 3) {
        uint32_t H = Hash(Salt, 77);
        Canvas.Color[H % 4 + 2][(H >> 4) % 4 + 2] = ForestLight;
    }
}

void DrawHills(TCanvas& Canvas, int Variant) {
    GrassTexture(Canvas, 300 + Variant, 1, 0);
    struct TMound {
        double X, Base, RX, RY;
    };
    const TMound Mounds[4][2] = {
        {{4, 7.5, 3.9, 5.0}, {0, 0, 0, 0}},
        {{2.6, 5.5, 2.6, 3.6}, {5.6, 7.6, 2.6, 3.4}},
        {{3.4, 7.0, 3.3, 4.4}, {7.0, 3.5, 1.6, 2.2}},
        {{5.2, 5.0, 2.5, 3.4}, {2.4, 7.6, 2.6, 3.2}},
    };
    for (const TMound& M : Mounds[Variant]) {
        if (M.RX == 0) continue;
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                double DX = (X + 0.5 - M.X) / M.RX, DY = (Y + 0.5 - M.Base) / M.RY;
                if (Y + 0.5 > M.Base || DX * DX + DY * DY > 1) continue;
                double Outer = (DX * DX + DY * DY);
                uint8_t Color = Hill;
                if (DX < -0.25 && DY < -0.35) Color = GrassLight;
                if (DX > 0.35) Color = HillShade;
                if (Outer > 0.62 && DX > -0.2) Color = GrassDark;
                Canvas.Color[Y][X] = Color;
            }
        }
    }
}

// ---- Mountains -------------------------------------------------------------------------------

struct TPeak {
    double X, Top, HalfBase;  // apex column, apex row, half the width at the tile's bottom
};

// A peak lit from the left: light west face, darker east face, dark outline and ridge, and a
// snow cap on the high ones.
void DrawPeak(TCanvas& Canvas, const TPeak& Peak, bool Snowy, uint32_t Salt) {
    double Slope = Peak.HalfBase / (8 - Peak.Top);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            double PY = Y + 0.5 - Peak.Top;
            double DX = X + 0.5 - Peak.X;
            if (PY < 0 || Abs(DX) > PY * Slope + 0.3) continue;
            bool Outline = Abs(DX) > PY * Slope - 0.7;
            uint8_t Color = DX < 0 ? RockLight : Rock;
            if (Hash(Salt, X, Y) % 5 == 0) Color = DX < 0 ? Rock : RockDark;
            if (Outline) Color = RockDark;
            if (DX >= 0 && DX < 1 && PY > 1.2) Color = RockDark;  // the ridge
            if (Snowy && PY < 2.6 + (Hash(Salt, X) % 2)) Color = DX < 0.5 ? Snow : RockLight;
            Canvas.Color[Y][X] = Color;
        }
    }
}

const TPeak PeakShapes[4][2] = {
    {{4, 0.2, 5.0}, {0, 9, 0}},
    {{2.5, 1.6, 3.6}, {5.8, 0.4, 3.8}},
    {{3.4, 0.2, 4.8}, {7.4, 3.5, 2.4}},
    {{5.0, 0.4, 4.6}, {0.8, 2.6, 2.8}},
};

// Peaks at the edge of a range stand on meadow; inside a range the gaps show the rock of the
// mountains behind, and the peaks are capped with snow.
void DrawMountain(TCanvas& Canvas, int Variant, bool Inside) {
    uint32_t Salt = 400 + Variant + (Inside ? 10 : 0);
    if (Inside) {
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                Canvas.Color[Y][X] = Hash(Salt, X, Y + 8) % 4 == 0 ? RockDark : RockBrown;
            }
        }
    } else {
        Fill(Canvas, Meadow);
        Canvas.Color[1][Variant % 2 ? 1 : 6] = HillShade;
    }
    // The second peak stands behind the main one.
    for (int I = 1; I >= 0; --I) {
        const TPeak& Peak = PeakShapes[Variant][I];
        if (Peak.HalfBase > 0) DrawPeak(Canvas, Peak, Inside && I == 0, Salt);
    }
}

void DrawCave(TCanvas& Canvas) {
    DrawMountain(Canvas, 0, false);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            double DX = (X + 0.5 - 4) / 2.1, DY = (Y + 0.5 - 8) / 4.0;
            double R = DX * DX + DY * DY;
            if (R <= 1) {
                Canvas.Color[Y][X] = CaveBlack;
            } else if (R <= 1.55) {
                Canvas.Color[Y][X] = RockDark;
            }
        }
    }
}

// ---- Towns -----------------------------------------------------------------------------------

void FillBig(TBigCanvas& Big, uint8_t Color) {
    for (auto& Row : Big.Color) {
        for (uint8_t& Pixel : Row) Pixel = Color;
    }
}

void Rect(TBigCanvas& Big, int X0, int Y0, int X1, int Y1, uint8_t Color) {
    for (int Y = Y0; Y <= Y1; ++Y) {
        for (int X = X0; X <= X1; ++X) {
            if (X >= 0 && X < 16 && Y >= 0 && Y < 16) Big.Color[Y][X] = Color;
        }
    }
}

// A house six pixels wide with a pitched roof; X0, Y0 is the roof's top-left corner.
void House(TBigCanvas& Big, int X0, int Y0, uint8_t Roof, uint8_t RoofShade) {
    Rect(Big, X0 + 1, Y0, X0 + 4, Y0, Roof);
    Rect(Big, X0, Y0 + 1, X0 + 5, Y0 + 2, Roof);
    Rect(Big, X0 + 3, Y0, X0 + 4, Y0 + 2, RoofShade);
    Rect(Big, X0, Y0 + 3, X0 + 5, Y0 + 3, RoofShade);
    Rect(Big, X0, Y0 + 4, X0 + 5, Y0 + 6, Wall);
    Rect(Big, X0 + 5, Y0 + 4, X0 + 5, Y0 + 6, WallShade);
    Rect(Big, X0 + 3, Y0 + 5, X0 + 3, Y0 + 6, Door);
    Big.Color[Y0 + 5][X0 + 1] = RoofBlue;
}

void DrawCastle(TBigCanvas& Big) {
    FillBig(Big, Lawn);
    // Curtain wall with battlements, lit from the left.
    Rect(Big, 1, 8, 14, 14, RockLight);
    Rect(Big, 12, 8, 14, 14, Rock);
    Rect(Big, 1, 14, 14, 14, RockDark);
    for (int X = 1; X <= 14; X += 2) Big.Color[7][X] = X >= 12 ? Rock : RockLight;
    for (int X = 6; X <= 12; X += 3) Big.Color[11][X] = RockDark;
    // Keep.
    Rect(Big, 5, 3, 10, 9, Wall);
    Rect(Big, 9, 3, 10, 9, WallShade);
    Rect(Big, 7, 0, 8, 0, RoofRed);
    Rect(Big, 6, 1, 9, 1, RoofRed);
    Rect(Big, 5, 2, 10, 2, RoofRed);
    Rect(Big, 8, 0, 8, 2, RoofDark);
    Rect(Big, 9, 1, 10, 2, RoofDark);
    Big.Color[5][6] = Door;
    Big.Color[5][8] = Door;
    Rect(Big, 7, 7, 7, 9, Door);
    // Corner towers with blue spires.
    for (int X0 : {0, 12}) {
        Rect(Big, X0, 4, X0 + 3, 13, RockLight);
        Rect(Big, X0 + 2, 4, X0 + 3, 13, Rock);
        Rect(Big, X0, 13, X0 + 3, 13, RockDark);
        Rect(Big, X0 + 1, 1, X0 + 2, 1, RoofBlue);
        Rect(Big, X0, 2, X0 + 3, 3, RoofBlue);
        Rect(Big, X0 + 2, 1, X0 + 3, 3, RockDark);
        Big.Color[6][X0 + 1] = Door;
        Big.Color[9][X0 + 1] = Door;
    }
    Big.Color[0][1] = Gold;
    Big.Color[0][13] = Gold;
    // Gate in the bottom-left cell, where a road from the south arrives.
    Rect(Big, 2, 9, 5, 9, RockDark);
    Rect(Big, 3, 10, 4, 15, Door);
    Rect(Big, 2, 10, 2, 14, RockDark);
    Rect(Big, 5, 10, 5, 14, RockDark);
    Rect(Big, 3, 15, 4, 15, Straw);
}

void DrawVillage(TBigCanvas& Big) {
    FillBig(Big, Lawn);
    // Lanes from the gate at the bottom-left.
    Rect(Big, 3, 8, 4, 15, Straw);
    Rect(Big, 3, 8, 15, 8, Straw);
    House(Big, 0, 1, RoofRed, RoofDark);
    House(Big, 9, 0, RoofBlue, RockDark);
    House(Big, 9, 9, RoofRed, RoofDark);
    // A well and a fence.
    Rect(Big, 6, 11, 7, 12, Rock);
    Big.Color[11][6] = RoofBlue;
    Big.Color[12][7] = RockDark;
    for (int Y = 10; Y < 16; Y += 2) Big.Color[Y][0] = RockBrown;
}

void DrawOasis(TBigCanvas& Big) {
    FillBig(Big, Lawn);
    // The spring's pond.
    for (int Y = 0; Y <= 8; ++Y) {
        for (int X = 7; X <= 15; ++X) {
            double DX = (X - 11.5) / 3.9, DY = (Y - 4.0) / 3.6;
            if (DX * DX + DY * DY <= 1) Big.Color[Y][X] = RoofBlue;
        }
    }
    Big.Color[3][10] = Wall;
    Big.Color[5][13] = Wall;
    Big.Color[4][11] = Wall;
    // Houses of white clay with flat straw roofs.
    for (auto [X0, Y0] : {std::pair{0, 1}, std::pair{7, 10}, std::pair{11, 10}}) {
        Rect(Big, X0, Y0, X0 + 4, Y0 + 1, Straw);
        Rect(Big, X0, Y0 + 2, X0 + 4, Y0 + 4, Wall);
        Rect(Big, X0 + 4, Y0 + 2, X0 + 4, Y0 + 4, WallShade);
        Rect(Big, X0, Y0 + 1, X0 + 4, Y0 + 1, RockBrown);
        Rect(Big, X0 + 2, Y0 + 3, X0 + 2, Y0 + 4, Door);
    }
    Rect(Big, 3, 7, 4, 15, Straw);
    Rect(Big, 3, 7, 8, 8, Straw);
    // Palms by the water.
    for (auto [X0, Y0] : {std::pair{6, 4}, std::pair{14, 9}}) {
        Rect(Big, X0, Y0 - 2, X0, Y0, RockBrown);
        Rect(Big, X0 - 2, Y0 - 3, X0 + 2, Y0 - 3, RockDark);
        Rect(Big, X0 - 2, Y0 - 2, X0 - 2, Y0 - 2, RockDark);
        Rect(Big, X0 + 2, Y0 - 2, X0 + 2, Y0 - 2, RockDark);
    }
}

// ---- Digits and labels -----------------------------------------------------------------------

// 5 x 7 hex digits, one string per row, '#' for ink.
const char* const BigDigits[16][7] = {
    {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},
    {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},
    {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},
    {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "},
    {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},
    {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},
    {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "},
    {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},
    {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},
    {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "},
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},
    {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "},
    {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "},
    {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "},
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"},
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "},
};

// 3 x 5 hex digits.
const char* const SmallDigits[16][5] = {
    {"###", "# #", "# #", "# #", "###"}, {" # ", "## ", " # ", " # ", "###"},
    {"###", "  #", "###", "#  ", "###"}, {"###", "  #", " ##", "  #", "###"},
    {"# #", "# #", "###", "  #", "  #"}, {"###", "#  ", "###", "  #", "###"},
    {"###", "#  ", "###", "# #", "###"}, {"###", "  #", "  #", " # ", " # "},
    {"###", "# #", "###", "# #", "###"}, {"###", "# #", "###", "  #", "###"},
    {"###", "# #", "###", "# #", "# #"}, {"## ", "# #", "## ", "# #", "## "},
    {"###", "#  ", "#  ", "#  ", "###"}, {"## ", "# #", "# #", "# #", "## "},
    {"###", "#  ", "## ", "#  ", "###"}, {"###", "#  ", "## ", "#  ", "#  "},
};

void DrawBigDigit(TCanvas& Canvas, int Digit) {
    Fill(Canvas, Black);
    for (int Y = 0; Y < 7; ++Y) {
        for (int X = 0; X < 5; ++X) {
            if (BigDigits[Digit][Y][X] == '#') Canvas.Color[Y][X + 1] = Foam;
        }
    }
}

void DrawLabel(TCanvas& Canvas, uint16_t Tile) {
    Fill(Canvas, Black);
    int Digits[2] = {(Tile >> 4) & 15, Tile & 15};
    for (int D = 0; D < 2; ++D) {
        for (int Y = 0; Y < 5; ++Y) {
            for (int X = 0; X < 3; ++X) {
                if (SmallDigits[Digits[D]][Y][X] == '#') Canvas.Color[Y + 1][4 * D + X] = Foam;
            }
        }
    }
    for (int Bar = 0; Bar < (Tile >> 8); ++Bar) {
        Canvas.Color[7][3 * Bar] = WaveLight;
        Canvas.Color[7][3 * Bar + 1] = WaveLight;
    }
}

}  // namespace

std::vector<uint8_t> MakeDemoGraphics() {
    std::vector<uint8_t> Graphics(TileStoreSize, 0);
    TCanvas Canvas;
    // Labels first; the pieces then take their places.
    for (int Tile = 0; Tile < TileCount; ++Tile) {
        DrawLabel(Canvas, static_cast<uint16_t>(Tile));
        StoreTile(Graphics, static_cast<uint16_t>(Tile), Canvas, 4);
    }
    for (int V = 0; V < 4; ++V) {
        DeepTexture(Canvas, 10 + V, V == 0 ? 0 : V);
        StoreTile(Graphics, TileDeep + V, Canvas);
        ShallowTexture(Canvas, 20 + V, 1 + V);
        StoreTile(Graphics, TileShallow + V, Canvas);
        GrassTexture(Canvas, 30 + V, V + 1, V == 3 ? 3 : 0);
        StoreTile(Graphics, TileGrass + V, Canvas);
        DrawSand(Canvas, V);
        StoreTile(Graphics, TileSand + V, Canvas);
        DrawForest(Canvas, 15, 80 + V, V);
        StoreTile(Graphics, TileForestDeep + V, Canvas);
        DrawHills(Canvas, V);
        StoreTile(Graphics, TileHills + V, Canvas);
        DrawMountain(Canvas, V, false);
        StoreTile(Graphics, TileMountain + V, Canvas);
        DrawMountain(Canvas, V, true);
        StoreTile(Graphics, TileSnowPeak + V, Canvas);
    }
    for (int Mask = 0; Mask < 16; ++Mask) {
        DrawCoast(Canvas, Mask, 500 + Mask);
        StoreTile(Graphics, TileCoast + Mask, Canvas);
        DrawShelf(Canvas, Mask, 520 + Mask);
        StoreTile(Graphics, TileShelf + Mask, Canvas);
        DrawDesertEdge(Canvas, Mask);
        StoreTile(Graphics, TileDesert + Mask, Canvas);
        DrawRiver(Canvas, Mask, 540 + Mask);
        StoreTile(Graphics, TileRiver + Mask, Canvas);
        DrawForest(Canvas, Mask, 560 + Mask, 0);
        StoreTile(Graphics, TileForest + Mask, Canvas);
        DrawRoad(Canvas, Mask, false, 580 + Mask);
        StoreTile(Graphics, TileRoad + Mask, Canvas);
        DrawRoad(Canvas, Mask, true, 600 + Mask);
        StoreTile(Graphics, TileDesertRoad + Mask, Canvas);
    }
    DrawRiverMouth(Canvas, false, 620);
    StoreTile(Graphics, TileRiverMouth, Canvas);
    DrawRiverMouth(Canvas, true, 621);
    StoreTile(Graphics, TileRiverMouth + 1, Canvas);
    DrawBridge(Canvas, false, 622);
    StoreTile(Graphics, TileBridge, Canvas);
    DrawBridge(Canvas, true, 623);
    StoreTile(Graphics, TileBridge + 1, Canvas);
    DrawCave(Canvas);
    StoreTile(Graphics, TileCave, Canvas);

    TBigCanvas Big;
    DrawCastle(Big);
    StoreBigTile(Graphics, TileCastle, Big);
    DrawVillage(Big);
    StoreBigTile(Graphics, TileVillage, Big);
    DrawOasis(Big);
    StoreBigTile(Graphics, TileOasis, Big);

    for (int Digit = 0; Digit < 16; ++Digit) {
        DrawBigDigit(Canvas, Digit);
        StoreTile(Graphics, static_cast<uint16_t>(TileDigits + Digit), Canvas);
    }
    return Graphics;
}

}  // namespace vormel
