# The C++ half of the channel's contract, generated from src/bridge/commands.json by the same
# script whose TypeScript half the interface's suite checks.
#
#   tarnwick_contract_source(<output .cpp>)   the declared commands, their checks, the permission set
#   tarnwick_contract_events(<output dir>)    <dir>/bridge/events.hpp and .cpp, the typed emitters
#   tarnwick_contract_wire(<output .hpp>)     the wire names the window backends share with the page
find_program(TW_NODE_PROGRAM node HINTS ${CMAKE_CURRENT_LIST_DIR}/../tools/node/bin REQUIRED)
set(TW_CONTRACT_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/bridge)
set(TW_CONTRACT_INPUTS ${TW_CONTRACT_DIR}/commands.json ${TW_CONTRACT_DIR}/generate_contract.mjs)

# Each output is also written as the build is configured, so that tools reading the compile
# database of a tree nothing was built in (clang-tidy) find the generated headers; the build
# rewrites it whenever the contract changes.
function(tw_contract_generate mode out)
  execute_process(
    COMMAND ${TW_NODE_PROGRAM} ${TW_CONTRACT_DIR}/generate_contract.mjs ${mode} ${out}
    RESULT_VARIABLE failed
    ERROR_VARIABLE message)
  if(failed)
    message(FATAL_ERROR "${message}")
  endif()
endfunction()

function(tarnwick_contract_source output)
  tw_contract_generate(--cpp ${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TW_NODE_PROGRAM} ${TW_CONTRACT_DIR}/generate_contract.mjs --cpp ${output}
    DEPENDS ${TW_CONTRACT_INPUTS}
    COMMENT "Generating the command contract"
    VERBATIM)
endfunction()

function(tarnwick_contract_events dir)
  tw_contract_generate(--events ${dir})
  add_custom_command(
    OUTPUT ${dir}/bridge/events.hpp ${dir}/bridge/events.cpp
    COMMAND ${TW_NODE_PROGRAM} ${TW_CONTRACT_DIR}/generate_contract.mjs --events ${dir}
    DEPENDS ${TW_CONTRACT_INPUTS}
    COMMENT "Generating the host's event emitters"
    VERBATIM)
endfunction()

function(tarnwick_contract_wire output)
  tw_contract_generate(--wire ${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TW_NODE_PROGRAM} ${TW_CONTRACT_DIR}/generate_contract.mjs --wire ${output}
    DEPENDS ${TW_CONTRACT_INPUTS}
    COMMENT "Generating the channel's wire names"
    VERBATIM)
endfunction()
