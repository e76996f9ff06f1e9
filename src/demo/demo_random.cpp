/*
 * Computes a sine and a smooth two-dimensional noise from basic arithmetic. Both rely on Floor,
 * whose argument must fit int64_t; ValueNoise also needs coordinates whose floor fits int32_t,
 * since its lattice cells are hashed as 32-bit numbers.
 */
#include "demo/demo_random.h"

namespace vormel::demo {

namespace {

constexpr double Pi = 3.14159265358979323846;

double Floor(double X) {
    double T = static_cast<double>(static_cast<int64_t>(X));
    // The cast cuts toward zero: -1.5 gives -1, which is above X and so is lowered to -2.
    return T > X ? T - 1.0 : T;
}

double Smooth(double T) { return T * T * (3.0 - 2.0 * T); }

}  // namespace

double Sine(double X) {
    // Reduce to [-pi, pi], then fold onto [-pi/2, pi/2] where the series converges fast.
    X -= 2.0 * Pi * Floor(X / (2.0 * Pi) + 0.5);
    if (X > Pi / 2) X = Pi - X;
    if (X < -Pi / 2) X = -Pi - X;
    double X2 = X * X;
    double Term = X;
    double Sum = X;
    for (int N = 1; N <= 8; ++N) {
        Term *= -X2 / ((2.0 * N) * (2.0 * N + 1.0));
        Sum += Term;
    }
    return Sum;
}

double ValueNoise(double X, double Y, uint32_t Seed) {
    double FX = Floor(X);
    double FY = Floor(Y);
    // Going through int32_t keeps negative cells defined: -1 becomes 0xFFFFFFFF, and IX + 1 then
    // wraps to 0, the corner shared with the next cell.
    auto IX = static_cast<uint32_t>(static_cast<int32_t>(FX));
    auto IY = static_cast<uint32_t>(static_cast<int32_t>(FY));
    double TX = Smooth(X - FX);
    double TY = Smooth(Y - FY);
    double A = HashUnit(IX, IY, Seed);
    double B = HashUnit(IX + 1, IY, Seed);
    double C = HashUnit(IX, IY + 1, Seed);
    double D = HashUnit(IX + 1, IY + 1, Seed);
    double Top = A + (B - A) * TX;
    double Bottom = C + (D - C) * TX;
    return Top + (Bottom - Top) * TY;
}

}  // namespace vormel::demo
