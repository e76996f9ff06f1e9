# Writes a C++ file that holds the boot program and its vectors as byte arrays:
#   cmake -DPROGRAM=program.bin -DVECTORS=vectors.bin -DOUTPUT=demo_boot_bytes.cpp -P embed_bytes.cmake
function(byte_list FILE RESULT)
  file(READ ${FILE} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${RESULT} "${bytes}" PARENT_SCOPE)
endfunction()

byte_list(${PROGRAM} program)
byte_list(${VECTORS} vectors)
file(WRITE ${OUTPUT}.new
"// Made by src/demo/embed_bytes.cmake from the assembled src/demo/demo_boot.s.
#include \"demo/demo_boot.h\"

namespace vormel::demo {
namespace {
constexpr uint8_t Program[] = {${program}};
constexpr uint8_t Vectors[] = {${vectors}};
}  // namespace

std::span<const uint8_t> DemoBootProgram() { return Program; }
std::span<const uint8_t> DemoBootVectors() { return Vectors; }
}  // namespace vormel::demo
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
