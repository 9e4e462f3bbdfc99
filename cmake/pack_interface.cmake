# Packs a folder's files into a C++ source: every file compressed on its own with zstd and
# pulled into the object file with .incbin, plus the table serving/packed_files.hpp declares.
#
#   cmake -DINPUT_DIR=<folder> -DWORK_DIR=<folder> -DOUTPUT=<file.cpp> -DSYMBOL=<prefix>
#         -DZSTD=<zstd program> -P pack_interface.cmake
foreach(var INPUT_DIR WORK_DIR OUTPUT SYMBOL ZSTD)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack_interface: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${INPUT_DIR}/index.html")
  message(FATAL_ERROR "pack_interface: ${INPUT_DIR} has no index.html")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${INPUT_DIR}" "${INPUT_DIR}/*")
list(SORT files)

set(asm "")
set(decls "")
set(table "")
set(n 0)
foreach(rel IN LISTS files)
  set(src "${INPUT_DIR}/${rel}")
  set(dst "${WORK_DIR}/${n}.zst")
  execute_process(COMMAND "${ZSTD}" -q -f -19 -T4 -o "${dst}" "${src}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pack_interface: zstd failed on ${src}")
  endif()
  file(SIZE "${src}" size)
  file(SIZE "${dst}" csize)
  set(sym "${SYMBOL}_${n}")
  string(APPEND asm "    TW_GLOBAL(\"${sym}\") \"${sym}:\\n\" \".incbin \\\"${dst}\\\"\\n\"\n")
  string(APPEND decls "extern \"C\" const unsigned char ${sym}[];\n")
  string(APPEND table "    {R\"tw(${rel})tw\", ${sym}, ${csize}u, ${size}u},\n")
  math(EXPR n "${n} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT_DIR}; do not edit.
#include \"serving/packed_files.hpp\"

#ifdef _WIN32
#define TW_SECTION \".section .rdata,\\\"dr\\\"\\n\"
#define TW_GLOBAL(s) \".globl \" s \"\\n\"
// PE assemblers have no section stack; file-scope asm starts in .text.
#define TW_END \".text\\n\"
#else
#define TW_SECTION \".section .rodata\\n\"
#define TW_GLOBAL(s) \".globl \" s \"\\n.hidden \" s \"\\n\"
#define TW_END \".previous\\n\"
#endif

__asm__(TW_SECTION
${asm}    TW_END);

${decls}
namespace tarnwick {

namespace {
const PackedFile kFiles[] = {
${table}};
}  // namespace

std::span<const PackedFile> packed_interface() { return kFiles; }

}  // namespace tarnwick
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
