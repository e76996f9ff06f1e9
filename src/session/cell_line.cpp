/*
 * Steps from one cell to another, collecting each cell reached after the start.
 */
#include "session/cell_line.h"

#include <cstdlib>

namespace vormel {

std::vector<TCellPosition> CellsAfterOnLine(TCellPosition From, TCellPosition To) {
    std::vector<TCellPosition> Cells;
    const int Dx = std::abs(To.Col - From.Col);
    const int Dy = -std::abs(To.Row - From.Row);
    const int StepX = From.Col < To.Col ? 1 : -1;
    const int StepY = From.Row < To.Row ? 1 : -1;
    int Balance = Dx + Dy;
    TCellPosition At = From;
    while (!(At == To)) {
        // Both tests use the balance from before the step, so one pass can move diagonally: (0, 0)
        // to (3, 1) gives (1, 0), (2, 1), (3, 1).
        const int Twice = 2 * Balance;
        if (Twice >= Dy) {
            Balance += Dy;
            At.Col += StepX;
        }
        if (Twice <= Dx) {
            Balance += Dx;
            At.Row += StepY;
        }
        Cells.push_back(At);
    }
    return Cells;
}

}  // namespace vormel
