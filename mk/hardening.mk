# Hardening: fuzzing of the host's parsers of outside input, fault injection and abuse suites.
#   make test-hardening   bounded (a few minutes): each fuzz target 20 s after its regression
#                         fixtures, the GoogleTest fault and abuse suites, the interface's
#                         property tests, the stream reader over a ten-minute window scaled 100x
#   make fuzz             the long run: each fuzz target FUZZ_SECONDS (default 600) and the
#                         stream reader over the full ten minutes
FUZZ_SECONDS ?= 600

.PHONY: test-hardening fuzz
test-hardening: bootstrap
	@$(ROOT)/tests/hardening/run.sh

fuzz: bootstrap
	@FUZZ_SECONDS=$(FUZZ_SECONDS) HARDENING_STREAM_SCALE=1 $(ROOT)/tests/hardening/run.sh

TEST_TARGETS += test-hardening
TEST_WITHOUT_BUILDS += test-hardening
