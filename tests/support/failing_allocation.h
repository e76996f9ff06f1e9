#pragma once
// A replacement of the global operator new that can be told to fail large requests, for the
// tests of running out of memory. It replaces operator new for the whole program, so only the
// programs that test memory failures link it (the object library vormel_failing_allocation: an
// object file, never an archive member, so that the sanitizer runtime's operator new, which the
// linker sees first, cannot keep it out).

#include <cstddef>

namespace vormel::test {

// From now on every request of MinSize bytes or more fails: std::bad_alloc from operator new,
// nullptr from its nothrow form.
void FailAllocationsFrom(std::size_t MinSize);

// Every request is served again, as when the program starts.
void AllowAllAllocations();

}  // namespace vormel::test
