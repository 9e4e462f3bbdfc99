# The C++ half of the command contract, generated from src/bridge/commands.json by the same
# script whose TypeScript half the interface's suite checks.
#
#   tarnwick_contract_source(<output .cpp>)
find_program(TW_NODE_PROGRAM node HINTS ${CMAKE_CURRENT_LIST_DIR}/../tools/node/bin REQUIRED)
set(TW_CONTRACT_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/bridge)

function(tarnwick_contract_source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TW_NODE_PROGRAM} ${TW_CONTRACT_DIR}/generate_contract.mjs --cpp ${output}
    DEPENDS ${TW_CONTRACT_DIR}/commands.json ${TW_CONTRACT_DIR}/generate_contract.mjs
    COMMENT "Generating the command contract"
    VERBATIM)
endfunction()
