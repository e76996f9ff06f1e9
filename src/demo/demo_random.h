#pragma once
// Deterministic numbers for the demo data: integer hashing, a small sequential generator, a sine
// and a smooth value noise built from them. Only integer and plain double arithmetic is used, so
// the demo comes out byte for byte the same on every run and on every machine.

#include <cstdint>

namespace vormel::demo {

// Mixes up to three numbers into 32 well-spread bits.
constexpr uint32_t Hash(uint32_t A, uint32_t B = 0, uint32_t C = 0) {
    uint32_t H = A * 0x9E3779B1u;
    H ^= (B + 0x7F4A7C15u) * 0x85EBCA77u;
    H = (H << 13) | (H >> 19);
    H ^= (C + 0x165667B1u) * 0xC2B2AE3Du;
    H ^= H >> 16;
    H *= 0x7FEB352Du;
    H ^= H >> 15;
    H *= 0x846CA68Bu;
    H ^= H >> 16;
    return H;
}

// Hash scaled into [0, 1).
constexpr double HashUnit(uint32_t A, uint32_t B = 0, uint32_t C = 0) {
    return Hash(A, B, C) / 4294967296.0;
}

// A sequence of 32-bit numbers fixed by its seed.
struct TDemoRandom {
    uint32_t State = 1;
    uint32_t Counter = 0;
    uint32_t Next() { return Hash(State, Counter++); }
};

// sin(X) to about 1e-12, without the platform's mathematics library.
double Sine(double X);

// Smooth noise in [0, 1] over the plane: hashed values on the integer lattice, blended with a
// smoothstep. Different seeds give unrelated fields.
double ValueNoise(double X, double Y, uint32_t Seed);

}  // namespace vormel::demo
