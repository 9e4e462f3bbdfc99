# Interface: type check of the whole ui/ project, then every Vitest suite (units and components).
.PHONY: test-ui
test-ui: bootstrap
	@cd $(ROOT)/ui && home=$$(mktemp -d) && trap 'rm -rf "$$home"' EXIT && \
	  echo "== test-ui: type check" && node_modules/.bin/tsc --noEmit -p . && \
	  echo "== test-ui: vitest" && HOME=$$home node_modules/.bin/vitest run --reporter=default && \
	  echo "== test-ui: passed"

TEST_TARGETS += test-ui
TEST_WITHOUT_BUILDS += test-ui
