# The one warning set of every host target, whoever defines it (the module helper, the
# executable, the hardening and fuzz projects). TARNWICK_WARNINGS_AS_ERRORS (on in every preset,
# so in every build `make test` does) makes each of them an error. Third-party headers come in
# as SYSTEM includes (imported targets are), so their warnings are theirs.
option(TARNWICK_WARNINGS_AS_ERRORS "Treat the compiler's warnings as errors" OFF)

function(tarnwick_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         $<$<BOOL:${TARNWICK_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()
