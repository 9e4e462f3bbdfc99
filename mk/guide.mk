# The contributor's guide: its worked example, followed in a scratch copy of the tree, must
# build (the contract generates, the interface type-checks and its new tests pass, the host
# files it edits compile with the build's own flags).
.PHONY: test-guide
test-guide: bootstrap
	@echo "== test-guide: CONTRIBUTING.md's worked example, in a scratch copy"
	@cmake --preset $(PRESET) >/dev/null
	@cd $(ROOT) && home=$$(mktemp -d) && trap 'rm -rf "$$home"' EXIT && \
	  HOME=$$home node tests/guide/check_guide.mjs $(BUILD_DIR) && echo "== test-guide: passed"

TEST_TARGETS += test-guide
