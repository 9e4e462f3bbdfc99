# Journeys: the built interface (browser stand-in of the host) in Debian's headless Chromium against
# the local stand-in API. The interface is built once per run; each suite serves its own copy,
# pointed at its own API, and starts and stops that API, its static server and its browser.
.PHONY: test-e2e
test-e2e: bootstrap
	@cd $(ROOT)/tests/e2e && npx tsc -p tsconfig.json
	@cd $(ROOT)/tests/e2e && home=$$(mktemp -d) && trap 'rm -rf "$$home"' EXIT && \
	  echo "== test-e2e: the interface with the browser stand-in, built once for every suite" && \
	  HOME=$$home node --import tsx harness/build_interface.ts $$home/interface && \
	  echo "== test-e2e: journeys in Chromium (screenshots in tests/e2e/output/)" && \
	  HOME=$$home TARNWICK_E2E_INTERFACE=$$home/interface node --import tsx --test --test-concurrency=1 --test-reporter=spec journeys/*.test.ts && \
	  echo "== test-e2e: passed"

TEST_TARGETS += test-e2e
TEST_WITHOUT_BUILDS += test-e2e
