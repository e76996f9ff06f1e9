#pragma once
// The demo's boot program as assembled from demo_boot.s: the program bytes for $00:8000 on and
// the 32 vector bytes for $00:FFE0 to $00:FFFF.

#include <cstdint>
#include <span>

namespace vormel::demo {

std::span<const uint8_t> DemoBootProgram();
std::span<const uint8_t> DemoBootVectors();

}  // namespace vormel::demo
