# Packed interfaces: a folder of built web files becomes a static library defining
# tarnwick::packed_interface(). An executable links exactly one of them.
#
#   tarnwick_pack(<target> INPUT_DIR <folder> DEPENDS <files or stamps...>)
find_program(ZSTD_PROGRAM zstd REQUIRED)

function(tarnwick_pack target)
  cmake_parse_arguments(P "" "INPUT_DIR" "DEPENDS" ${ARGN})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}.pack)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  string(MAKE_C_IDENTIFIER "tw_pack_${target}" symbol)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DINPUT_DIR=${P_INPUT_DIR} -DWORK_DIR=${work} -DOUTPUT=${source}
            -DSYMBOL=${symbol} -DZSTD=${ZSTD_PROGRAM} -P ${PROJECT_SOURCE_DIR}/cmake/pack_interface.cmake
    DEPENDS ${P_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/pack_interface.cmake
    COMMENT "Packing ${P_INPUT_DIR}"
    VERBATIM)
  add_library(${target} STATIC ${source})
  target_link_libraries(${target} PRIVATE tarnwick_serving)
endfunction()
