// The demo map: a long continent drawn on a 33 x 257 lattice of land and water corners, then
// filled cell by cell with mountains, hills, woods, a desert, towns, caves, rivers that run to
// the sea and roads between the towns, and finally turned into tiles of the demo tile set.

#include <cstdint>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "demo/demo_data.h"
#include "demo/demo_random.h"
#include "demo/demo_tileset.h"

namespace vormel {

namespace {

using namespace demo;

constexpr int Columns = MapColumns;
constexpr int Rows = MapRows;
constexpr int CornerColumns = Columns + 1;
constexpr int CornerRows = Rows + 1;

enum class TTerrain : uint8_t {
    Sea,
    Coast,
    Plain,
    Desert,
    Forest,
    Hills,
    Mountain,
    Cave,
    River,
    Mouth,
    Bridge,
    Road,
    Town,
};

// Sides: bit 0 north, 1 east, 2 south, 3 west.
constexpr int North = 1, East = 2, South = 4, West = 8;
constexpr int StepColumn[4] = {0, 1, 0, -1};
constexpr int StepRow[4] = {-1, 0, 1, 0};

int Opposite(int Side) { return ((Side << 2) | (Side >> 2)) & 15; }

struct TCell {
    TTerrain Terrain = TTerrain::Sea;
    uint8_t Links = 0;      // rivers and roads: the sides they leave by
    bool Sandy = false;     // a road laid through the desert
    uint16_t Town = 0;      // first tile of the town piece
    uint8_t TownPart = 0;   // 0 to 3
    int DistanceToSea = 0;  // in cells, 0 for cells that are not all land
};

struct TWorld {
    bool Land[CornerRows][CornerColumns] = {};
    TCell Cells[Rows][Columns];
};

double Square(double V) { return V * V; }
double Abs(double V) { return V < 0 ? -V : V; }
double Clamp01(double V) { return V < 0 ? 0 : (V > 1 ? 1 : V); }

bool Inside(int Column, int Row) {
    return Column >= 0 && Column < Columns && Row >= 0 && Row < Rows;
}

// ---- The coast line --------------------------------------------------------------------------

constexpr int NorthTip = 15;
constexpr int SouthTip = 247;

double ContinentCentre(double Y) {
    return 16.0 + 2.6 * Sine(Y * 0.041) + 1.5 * Sine(Y * 0.105 + 1.3);
}

double ContinentHalfWidth(double Y) {
    double Half = 8.6 + 2.0 * Sine(Y * 0.029 + 0.7) + 1.3 * Sine(Y * 0.077 + 2.1);
    // A narrow waist halfway down.
    Half -= 4.2 * Clamp01(1.0 - Square((Y - 152.0) / 9.0));
    double North = Clamp01((Y - NorthTip) / 24.0), South = Clamp01((SouthTip - Y) / 20.0);
    return Half * North * (2 - North) * South * (2 - South);
}

struct TDisc {
    double X, Y, Radius;
    bool Land;
};

// Bays, a lake and islands, applied in this order over the continent.
const TDisc Discs[] = {
    {19.5, 118.0, 3.4, false}, {6.0, 62.0, 2.6, false},  {20.0, 191.0, 2.4, false},
    {4.0, 30.0, 1.9, true},    {28.0, 202.0, 2.4, true}, {2.8, 170.0, 1.6, true},
    {28.5, 44.0, 1.5, true},   {26.0, 232.0, 1.3, true},
};

void ShapeLand(TWorld& World) {
    for (int Y = 0; Y < CornerRows; ++Y) {
        for (int X = 0; X < CornerColumns; ++X) {
            double Wobble = (ValueNoise(X / 3.1, Y / 3.1, 1) - 0.5) * 2.6 +
                            (ValueNoise(X / 1.3, Y / 1.3, 2) - 0.5) * 0.8;
            bool Land = Abs(X - ContinentCentre(Y)) + Wobble < ContinentHalfWidth(Y);
            for (const TDisc& Disc : Discs) {
                if (Square(X - Disc.X) + Square(Y - Disc.Y) <= Square(Disc.Radius))
                    Land = Disc.Land;
            }
            // Keep a margin of sea on every side of the map.
            if (X <= 1 || X >= CornerColumns - 2 || Y <= 10 || Y >= CornerRows - 5) Land = false;
            World.Land[Y][X] = Land;
        }
    }
}

int Corners(const TWorld& World, int Column, int Row) {
    return World.Land[Row][Column] | (World.Land[Row][Column + 1] << 1) |
           (World.Land[Row + 1][Column] << 2) | (World.Land[Row + 1][Column + 1] << 3);
}

// Cells with four land corners become plain land, cells with some coast; the rest is sea.
void ClassifyCells(TWorld& World) {
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < Columns; ++Column) {
            TCell& Cell = World.Cells[Row][Column];
            int C = Corners(World, Column, Row);
            if (C != 15) {
                if (Cell.Terrain == TTerrain::Mouth) continue;
                Cell = TCell{};
                Cell.Terrain = C == 0 ? TTerrain::Sea : TTerrain::Coast;
            } else if (Cell.Terrain == TTerrain::Sea || Cell.Terrain == TTerrain::Coast) {
                Cell.Terrain = TTerrain::Plain;
            }
        }
    }
}

void MeasureDistanceToSea(TWorld& World) {
    std::queue<std::pair<int, int>> Queue;
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < Columns; ++Column) {
            TCell& Cell = World.Cells[Row][Column];
            bool Land = Corners(World, Column, Row) == 15;
            Cell.DistanceToSea = Land ? -1 : 0;
            if (!Land) Queue.push({Column, Row});
        }
    }
    while (!Queue.empty()) {
        auto [Column, Row] = Queue.front();
        Queue.pop();
        for (int Side = 0; Side < 4; ++Side) {
            int C = Column + StepColumn[Side], R = Row + StepRow[Side];
            if (Inside(C, R) && World.Cells[R][C].DistanceToSea < 0) {
                World.Cells[R][C].DistanceToSea = World.Cells[Row][Column].DistanceToSea + 1;
                Queue.push({C, R});
            }
        }
    }
}

// ---- Landscape -------------------------------------------------------------------------------

struct TRange {
    int FirstRow, LastRow;
    double Offset, Width;  // ridge column relative to the continent's centre, half width
};

const TRange Ranges[] = {
    {26, 66, 3.0, 3.2},
    {80, 144, -1.0, 4.0},
    {196, 228, 2.0, 3.0},
};

bool IsLand(const TCell& Cell) {
    return Cell.Terrain != TTerrain::Sea && Cell.Terrain != TTerrain::Coast &&
           Cell.Terrain != TTerrain::Mouth;
}

void RaiseLandscape(TWorld& World) {
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < Columns; ++Column) {
            TCell& Cell = World.Cells[Row][Column];
            if (Cell.Terrain != TTerrain::Plain) continue;
            double Ridge = 0;
            for (const TRange& Range : Ranges) {
                if (Row < Range.FirstRow || Row > Range.LastRow) continue;
                double Ends =
                    Clamp01((Row - Range.FirstRow) / 6.0) * Clamp01((Range.LastRow - Row) / 6.0);
                double RidgeColumn =
                    ContinentCentre(Row) + Range.Offset + 1.8 * Sine(Row * 0.13 + Range.Offset);
                double Near = 1.0 - Abs(Column + 0.5 - RidgeColumn) / Range.Width;
                Ridge = Ridge > Near * Ends ? Ridge : Near * Ends;
            }
            Ridge += (ValueNoise(Column / 2.0, Row / 2.0, 3) - 0.5) * 0.6;
            double DesertBand = Clamp01(1.0 - Square((Row - 178.0) / 20.0));
            double Desert = DesertBand * (0.6 + ValueNoise(Column / 4.0, Row / 4.0, 4));
            double Woods = ValueNoise(Column / 5.0, Row / 5.0, 5) +
                           0.2 * ValueNoise(Column / 2.0, Row / 2.0, 6);
            double Hills = ValueNoise(Column / 2.5, Row / 2.5, 7);
            if (Ridge > 0.3 && Cell.DistanceToSea >= 2) {
                Cell.Terrain = TTerrain::Mountain;
            } else if (Desert > 0.95 && Cell.DistanceToSea >= 2) {
                Cell.Terrain = TTerrain::Desert;
            } else if (Ridge > 0.12 || Hills > 0.9) {
                Cell.Terrain = TTerrain::Hills;
            } else if (Woods > 0.7 && DesertBand < 0.6) {
                Cell.Terrain = TTerrain::Forest;
            }
        }
    }
}

struct TPlace {
    int Column, Row;
};

struct TTownSite {
    TPlace Place;
    uint16_t Piece;
};

const TTownSite TownSites[] = {
    {{12, 18}, TileCastle},   {{10, 52}, TileVillage},  {{20, 78}, TileVillage},
    {{20, 112}, TileVillage}, {{9, 130}, TileVillage},  {{15, 158}, TileVillage},
    {{17, 176}, TileOasis},   {{11, 212}, TileVillage}, {{15, 234}, TileCastle},
};

// How well a town fits with its top-left cell at (C0, R0): -1 when its grounds (the town, a
// ring of one cell and the gate's cell) are not all inland, else the cost of what it clears.
int SiteCost(const TWorld& World, int C0, int R0) {
    int Cost = 0;
    for (int R = R0 - 1; R <= R0 + 3; ++R) {
        for (int C = C0 - 1; C <= C0 + 2; ++C) {
            if (!Inside(C, R)) return -1;
            const TCell& Cell = World.Cells[R][C];
            if (!IsLand(Cell) || Cell.DistanceToSea < 1) return -1;
            if (Cell.Terrain == TTerrain::Town || Cell.Terrain == TTerrain::Road) return -1;
            if (Cell.Terrain == TTerrain::Mountain) Cost += 6;
            if (Cell.Terrain == TTerrain::Forest || Cell.Terrain == TTerrain::Hills) Cost += 2;
        }
    }
    return Cost;
}

// Each town goes to the best site near its wanted place.
void BuildTowns(TWorld& World, std::vector<TPlace>& Doors) {
    for (const TTownSite& Site : TownSites) {
        int Best = -1, C0 = 0, R0 = 0;
        for (int R = Site.Place.Row - 6; R <= Site.Place.Row + 6; ++R) {
            for (int C = Site.Place.Column - 6; C <= Site.Place.Column + 6; ++C) {
                int Cost = SiteCost(World, C, R);
                if (Cost < 0) continue;
                Cost += (C - Site.Place.Column) * (C - Site.Place.Column) +
                        (R - Site.Place.Row) * (R - Site.Place.Row);
                if (Best < 0 || Cost < Best) {
                    Best = Cost;
                    C0 = C;
                    R0 = R;
                }
            }
        }
        if (Best < 0) continue;
        // Open ground around the town, and its gate's cell below the bottom-left cell.
        for (int R = R0 - 1; R <= R0 + 3; ++R) {
            for (int C = C0 - 1; C <= C0 + 2; ++C) {
                World.Cells[R][C].Terrain = TTerrain::Plain;
            }
        }
        for (int Part = 0; Part < 4; ++Part) {
            TCell& Cell = World.Cells[R0 + Part / 2][C0 + Part % 2];
            Cell.Terrain = TTerrain::Town;
            Cell.Town = Site.Piece;
            Cell.TownPart = static_cast<uint8_t>(Part);
        }
        // The gate's cell is the start of the road, so that no river runs through it.
        TCell& Door = World.Cells[R0 + 2][C0];
        Door.Terrain = TTerrain::Road;
        Door.Links = North;
        Doors.push_back({C0, R0 + 2});
    }
}

struct TRiverSource {
    TPlace Place;
    int Side;    // the direction the river mainly runs in
    int Wander;  // chance in percent of a step sideways
};

const TRiverSource RiverSources[] = {
    {{18, 40}, West, 35},  {{19, 58}, East, 35},  {{15, 94}, East, 35},  {{14, 122}, West, 35},
    {{15, 136}, East, 35}, {{14, 222}, West, 35}, {{19, 204}, East, 35}, {{19, 201}, North, 15},
};

// Forces the far half of the coast cell at Place to sea, so that the river ends in a straight
// piece of coast facing it.
void OpenMouth(TWorld& World, TPlace Place, int Side) {
    int C = Place.Column, R = Place.Row;
    if (Side == West) World.Land[R][C] = World.Land[R + 1][C] = false;
    if (Side == East) World.Land[R][C + 1] = World.Land[R + 1][C + 1] = false;
    if (Side == North) World.Land[R][C] = World.Land[R][C + 1] = false;
    if (Side == South) World.Land[R + 1][C] = World.Land[R + 1][C + 1] = false;
    World.Cells[R][C] = TCell{};
    World.Cells[R][C].Terrain = TTerrain::Mouth;
    World.Cells[R][C].Links = static_cast<uint8_t>(Opposite(Side));
}

int SideIndex(int Side) { return Side == North ? 0 : Side == East ? 1 : Side == South ? 2 : 3; }

bool RiverGround(const TCell& Cell) {
    return Cell.Terrain == TTerrain::Plain || Cell.Terrain == TTerrain::Desert ||
           Cell.Terrain == TTerrain::Forest || Cell.Terrain == TTerrain::Hills;
}

// A river may enter a cell of open ground that touches no other part of a river, so that its
// bends never fold back against itself.
bool RiverMayEnter(const TWorld& World, int Column, int Row, int FromSide) {
    if (!Inside(Column, Row) || !RiverGround(World.Cells[Row][Column])) return false;
    for (int Side = 0; Side < 4; ++Side) {
        if (Side == FromSide) continue;
        int C = Column + StepColumn[Side], R = Row + StepRow[Side];
        if (!Inside(C, R)) continue;
        TTerrain T = World.Cells[R][C].Terrain;
        if (T == TTerrain::River || T == TTerrain::Mouth) return false;
    }
    return true;
}

// Rivers run from their source towards the sea, now and then stepping sideways, and around
// mountains, towns and each other; where they reach the coast they open a mouth.
void RunRivers(TWorld& World) {
    uint32_t Number = 0;
    for (const TRiverSource& Source : RiverSources) {
        ++Number;
        int C = Source.Place.Column, R = Source.Place.Row;
        int Main = SideIndex(Source.Side);
        // Springs rise at the foot of the mountains.
        while (Inside(C, R) && World.Cells[R][C].Terrain == TTerrain::Mountain) {
            C += StepColumn[Main];
            R += StepRow[Main];
        }
        if (!RiverMayEnter(World, C, R, -1)) continue;
        World.Cells[R][C].Terrain = TTerrain::River;
        World.Cells[R][C].Links = 0;
        bool SteppedAside = true;
        for (int Step = 0; Step < 40; ++Step) {
            int AheadC = C + StepColumn[Main], AheadR = R + StepRow[Main];
            if (Inside(AheadC, AheadR) && World.Cells[AheadR][AheadC].Terrain == TTerrain::Coast) {
                World.Cells[R][C].Links |= static_cast<uint8_t>(1 << Main);
                OpenMouth(World, {AheadC, AheadR}, 1 << Main);
                break;
            }
            uint32_t H = Hash(Number, Step, 97);
            int Aside = (Main + (H & 128 ? 1 : 3)) % 4;
            int Side = Main;
            if (!SteppedAside && static_cast<int>(H % 100) < Source.Wander) Side = Aside;
            int NC = C + StepColumn[Side], NR = R + StepRow[Side];
            if (!RiverMayEnter(World, NC, NR, (Side + 2) % 4)) {
                // Round the obstacle: sideways when it lies ahead, ahead when it lies aside.
                const int Others[2] = {Side == Main ? Aside : Main,
                                       Side == Main ? (Aside + 2) % 4 : -1};
                Side = -1;
                for (int Other : Others) {
                    if (Other < 0) continue;
                    NC = C + StepColumn[Other];
                    NR = R + StepRow[Other];
                    if (RiverMayEnter(World, NC, NR, (Other + 2) % 4)) {
                        Side = Other;
                        break;
                    }
                }
                if (Side < 0) break;
            }
            World.Cells[R][C].Links |= static_cast<uint8_t>(1 << Side);
            C = NC;
            R = NR;
            TCell& Next = World.Cells[R][C];
            Next.Terrain = TTerrain::River;
            Next.Links = static_cast<uint8_t>(1 << ((Side + 2) % 4));
            SteppedAside = Side != Main;
        }
    }
}

void DigCaves(TWorld& World, std::vector<TPlace>& Doors) {
    const TPlace Wanted[] = {{18, 46}, {15, 100}, {12, 140}, {19, 214}};
    for (TPlace Want : Wanted) {
        int Best = -1, BestC = 0, BestR = 0;
        for (int R = Want.Row - 8; R <= Want.Row + 8; ++R) {
            for (int C = Want.Column - 8; C <= Want.Column + 8; ++C) {
                if (!Inside(C, R) || !Inside(C, R + 1)) continue;
                if (World.Cells[R][C].Terrain != TTerrain::Mountain) continue;
                const TCell& Below = World.Cells[R + 1][C];
                if (Below.Terrain != TTerrain::Plain && Below.Terrain != TTerrain::Hills) continue;
                int Distance =
                    (C - Want.Column) * (C - Want.Column) + (R - Want.Row) * (R - Want.Row);
                if (Best < 0 || Distance < Best) {
                    Best = Distance;
                    BestC = C;
                    BestR = R;
                }
            }
        }
        if (Best < 0) continue;
        World.Cells[BestR][BestC].Terrain = TTerrain::Cave;
        Doors.push_back({BestC, BestR + 1});
    }
}

// ---- Roads -----------------------------------------------------------------------------------

int StepCost(const TWorld& World, int Column, int Row) {
    const TCell& Cell = World.Cells[Row][Column];
    int Cost = 0;
    switch (Cell.Terrain) {
        case TTerrain::Road:
            Cost = 3;
            break;
        case TTerrain::Plain:
            Cost = 10;
            break;
        case TTerrain::Desert:
            Cost = 13;
            break;
        case TTerrain::Forest:
            Cost = 24;
            break;
        case TTerrain::Hills:
            Cost = 30;
            break;
        // A pass through the mountains, where no way round them exists.
        case TTerrain::Mountain:
            Cost = 150;
            break;
        default:
            return -1;
    }
    if (Cell.DistanceToSea <= 1) Cost += 8;
    // Gentle bumps in the ground make the roads wind a little.
    Cost += static_cast<int>(12 * ValueNoise(Column / 2.5, Row / 2.5, 9));
    for (int Side = 0; Side < 4; ++Side) {
        int C = Column + StepColumn[Side], R = Row + StepRow[Side];
        if (Inside(C, R) && World.Cells[R][C].Terrain == TTerrain::River) Cost += 5;
    }
    return Cost;
}

// A river cell a road may cross going in Side's direction: straight across its course.
bool Bridgeable(const TCell& Cell, int Side) {
    if (Cell.Terrain != TTerrain::River) return false;
    bool Across =
        Side == 0 || Side == 2 ? Cell.Links == (East | West) : Cell.Links == (North | South);
    return Across;
}

// The cheapest road from From to any cell already on the network, laid into the world, with
// bridges where it crosses a river straight across.
void LayRoad(TWorld& World, std::vector<uint8_t>& Network, TPlace From) {
    constexpr int Cells = Rows * Columns;
    std::vector<int> Cost(Cells, -1), Parent(Cells, -1);
    std::vector<uint8_t> ViaBridge(Cells, 0);
    using TEntry = std::pair<int, int>;  // cost, cell index
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> Queue;
    int Start = From.Row * Columns + From.Column, Goal = -1;
    Cost[Start] = 0;
    Queue.push({0, Start});
    while (!Queue.empty()) {
        auto [Here, Index] = Queue.top();
        Queue.pop();
        if (Here != Cost[Index]) continue;
        if (Network[Index] && Index != Start) {
            Goal = Index;
            break;
        }
        int Column = Index % Columns, Row = Index / Columns;
        for (int Side = 0; Side < 4; ++Side) {
            int C = Column + StepColumn[Side], R = Row + StepRow[Side];
            if (!Inside(C, R)) continue;
            int Extra = 0;
            bool Bridge = false;
            if (Bridgeable(World.Cells[R][C], Side)) {
                C += StepColumn[Side];
                R += StepRow[Side];
                if (!Inside(C, R)) continue;
                Bridge = true;
                Extra = 30;
            }
            int Step = StepCost(World, C, R);
            if (Step < 0) continue;
            int Next = R * Columns + C;
            int Total = Here + Step + Extra;
            if (Cost[Next] < 0 || Total < Cost[Next]) {
                Cost[Next] = Total;
                Parent[Next] = Index;
                ViaBridge[Next] = Bridge;
                Queue.push({Total, Next});
            }
        }
    }
    if (Goal < 0) return;
    for (int Index = Goal; Index != Start; Index = Parent[Index]) {
        int Back = Parent[Index];
        int C = Index % Columns, R = Index / Columns;
        int BC = Back % Columns, BR = Back / Columns;
        int DC = (C > BC) - (C < BC), DR = (R > BR) - (R < BR);
        int Side = DR < 0 ? North : DC > 0 ? East : DR > 0 ? South : West;
        TCell& Cell = World.Cells[R][C];
        TCell& BackCell = World.Cells[BR][BC];
        for (TCell* Laid : {&Cell, &BackCell}) {
            if (Laid->Terrain != TTerrain::Road) {
                Laid->Sandy = Laid->Terrain == TTerrain::Desert;
                Laid->Links = 0;
                Laid->Terrain = TTerrain::Road;
            }
        }
        Cell.Links |= static_cast<uint8_t>(Opposite(Side));
        BackCell.Links |= static_cast<uint8_t>(Side);
        Network[Index] = Network[Back] = 1;
        if (ViaBridge[Index]) {
            TCell& Over = World.Cells[BR + DR][BC + DC];
            Over.Terrain = TTerrain::Bridge;
            Over.Links = static_cast<uint8_t>(Side | Opposite(Side));
        }
    }
}

// Every town and cave gets a road to the nearest point of the roads laid before it, from the
// first town on; so the roads form one network without loops.
void LayRoads(TWorld& World, const std::vector<TPlace>& Doors) {
    std::vector<uint8_t> Network(Rows * Columns, 0);
    for (TPlace Door : Doors) {
        TCell& Cell = World.Cells[Door.Row][Door.Column];
        if (Cell.Terrain != TTerrain::Road) {
            Cell.Sandy = Cell.Terrain == TTerrain::Desert;
            Cell.Terrain = TTerrain::Road;
            Cell.Links = 0;
        }
        Cell.Links |= North;
    }
    if (Doors.empty()) return;
    Network[Doors[0].Row * Columns + Doors[0].Column] = 1;
    for (size_t I = 1; I < Doors.size(); ++I) LayRoad(World, Network, Doors[I]);
}

// ---- Tiles -----------------------------------------------------------------------------------

struct TPlaced {
    uint16_t Tile = 0;
    bool FlipX = false;
    bool FlipY = false;
};

int MirrorCorners(int Mask, bool X, bool Y) {
    if (X) Mask = ((Mask & 5) << 1) | ((Mask & 10) >> 1);
    if (Y) Mask = ((Mask & 3) << 2) | ((Mask & 12) >> 2);
    return Mask;
}

int MirrorSides(int Mask, bool X, bool Y) {
    if (X) Mask = (Mask & 5) | ((Mask & 2) << 2) | ((Mask & 8) >> 2);
    if (Y) Mask = (Mask & 10) | ((Mask & 1) << 2) | ((Mask & 4) >> 2);
    return Mask;
}

// The stored piece of the lowest number that shows Mask when mirrored, the way SNES tile sets
// save room: one coast edge serves all four directions.
TPlaced Mirrored(uint16_t First, int Mask, int (*Mirror)(int, bool, bool)) {
    TPlaced Best{static_cast<uint16_t>(First + Mask), false, false};
    for (int Flips = 1; Flips < 4; ++Flips) {
        bool X = Flips & 1, Y = Flips & 2;
        int Stored = Mirror(Mask, X, Y);
        if (First + Stored < Best.Tile) Best = {static_cast<uint16_t>(First + Stored), X, Y};
    }
    return Best;
}

int Variant(int Column, int Row, uint32_t Salt, int Plain) {
    uint32_t H = Hash(Column, Row, Salt) % 100;
    if (static_cast<int>(H) < Plain) return 0;
    return 1 + static_cast<int>(H % 3);
}

struct TShallows {
    bool Near[CornerRows][CornerColumns] = {};
};

// Corners of the sea near land are shallows: up to one, two or three corners out.
void MarkShallows(const TWorld& World, TShallows& Shallows) {
    for (int Y = 0; Y < CornerRows; ++Y) {
        for (int X = 0; X < CornerColumns; ++X) {
            double N = ValueNoise(X / 2.3, Y / 2.3, 8);
            int Reach = 1 + (N > 0.4) + (N > 0.8);
            bool Near = false;
            for (int DY = -Reach; DY <= Reach && !Near; ++DY) {
                for (int DX = -Reach; DX <= Reach && !Near; ++DX) {
                    int CX = X + DX, CY = Y + DY;
                    if (CX >= 0 && CX < CornerColumns && CY >= 0 && CY < CornerRows) {
                        Near = World.Land[CY][CX];
                    }
                }
            }
            Shallows.Near[Y][X] = Near;
        }
    }
    // Fill single corners of deep water left between shallows, which would show as holes.
    for (int Pass = 0; Pass < 3; ++Pass) {
        for (int Y = 1; Y < CornerRows - 1; ++Y) {
            for (int X = 1; X < CornerColumns - 1; ++X) {
                int Around = Shallows.Near[Y - 1][X] + Shallows.Near[Y + 1][X] +
                             Shallows.Near[Y][X - 1] + Shallows.Near[Y][X + 1];
                if (Around >= 3) Shallows.Near[Y][X] = true;
            }
        }
    }
}

bool DesertLike(const TCell& Cell) {
    return Cell.Terrain == TTerrain::Desert || (Cell.Terrain == TTerrain::Road && Cell.Sandy);
}

TPlaced ChooseTile(const TWorld& World, const TShallows& Shallows, int Column, int Row) {
    const TCell& Cell = World.Cells[Row][Column];
    auto Neighbours = [&](auto Same) {
        int Mask = 0;
        for (int Side = 0; Side < 4; ++Side) {
            int C = Column + StepColumn[Side], R = Row + StepRow[Side];
            if (!Inside(C, R) || Same(World.Cells[R][C])) Mask |= 1 << Side;
        }
        return Mask;
    };
    switch (Cell.Terrain) {
        case TTerrain::Sea: {
            int Shelf = Shallows.Near[Row][Column] | (Shallows.Near[Row][Column + 1] << 1) |
                        (Shallows.Near[Row + 1][Column] << 2) |
                        (Shallows.Near[Row + 1][Column + 1] << 3);
            if (Shelf == 15)
                return {static_cast<uint16_t>(TileShallow + Variant(Column, Row, 1, 70))};
            if (Shelf != 0) return Mirrored(TileShelf, Shelf, MirrorCorners);
            // Open sea is mostly one plain tile, which gives the encoder its long runs.
            bool Calm = Row < 10 || Row >= Rows - 10;
            return {static_cast<uint16_t>(TileDeep + (Calm ? 0 : Variant(Column, Row, 2, 88)))};
        }
        case TTerrain::Coast:
            return Mirrored(TileCoast, Corners(World, Column, Row), MirrorCorners);
        case TTerrain::Mouth: {
            int From = Cell.Links;  // the side the river arrives from
            if (From == East) return {TileRiverMouth};
            if (From == West) return {TileRiverMouth, true, false};
            if (From == South) return {static_cast<uint16_t>(TileRiverMouth + 1)};
            return {static_cast<uint16_t>(TileRiverMouth + 1), false, true};
        }
        case TTerrain::Plain:
            return {static_cast<uint16_t>(TileGrass + Variant(Column, Row, 3, 60))};
        case TTerrain::Desert: {
            int Grassy = ~Neighbours(DesertLike) & 15;
            if (Grassy) return {static_cast<uint16_t>(TileDesert + Grassy)};
            return {static_cast<uint16_t>(TileSand + Variant(Column, Row, 4, 55))};
        }
        case TTerrain::Forest: {
            int Closed = Neighbours([](const TCell& C) { return C.Terrain == TTerrain::Forest; });
            if (Closed == 15) {
                return {static_cast<uint16_t>(TileForestDeep + Variant(Column, Row, 5, 40))};
            }
            return {static_cast<uint16_t>(TileForest + Closed)};
        }
        case TTerrain::Hills:
            return {static_cast<uint16_t>(TileHills + Variant(Column, Row, 6, 25))};
        case TTerrain::Mountain: {
            int Range = Neighbours([](const TCell& C) {
                return C.Terrain == TTerrain::Mountain || C.Terrain == TTerrain::Cave;
            });
            uint16_t First = Range == 15 ? TileSnowPeak : TileMountain;
            return {static_cast<uint16_t>(First + Variant(Column, Row, 7, 30))};
        }
        case TTerrain::Cave:
            return {TileCave};
        case TTerrain::River:
            return Mirrored(TileRiver, Cell.Links, MirrorSides);
        case TTerrain::Bridge:
            return {static_cast<uint16_t>(TileBridge + (Cell.Links == (East | West) ? 0 : 1))};
        case TTerrain::Road:
            return {static_cast<uint16_t>((Cell.Sandy ? TileDesertRoad : TileRoad) + Cell.Links)};
        case TTerrain::Town:
            return {static_cast<uint16_t>(Cell.Town + Cell.TownPart)};
    }
    return {TileDeep};
}

}  // namespace

TMapPlanes MakeDemoPlanes() {
    auto World = std::make_unique<TWorld>();
    ShapeLand(*World);
    ClassifyCells(*World);
    MeasureDistanceToSea(*World);
    RaiseLandscape(*World);
    std::vector<TPlace> Doors;
    BuildTowns(*World, Doors);
    RunRivers(*World);
    ClassifyCells(*World);
    MeasureDistanceToSea(*World);
    DigCaves(*World, Doors);
    LayRoads(*World, Doors);

    auto Shallows = std::make_unique<TShallows>();
    MarkShallows(*World, *Shallows);
    TMapPlanes Planes{};
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < Columns; ++Column) {
            TPlaced Placed = ChooseTile(*World, *Shallows, Column, Row);
            TTileEntry Entry;
            Entry.Tile = Placed.Tile;
            Entry.FlipX = Placed.FlipX;
            Entry.FlipY = Placed.FlipY;
            Entry.Palette = DemoTilePalette(Placed.Tile);
            int Index = CellIndex(Column, Row);
            EncodeTileEntry(Entry, Planes.MapHigh[Index], Planes.MapLow[Index]);
        }
    }
    return Planes;
}

}  // namespace vormel
