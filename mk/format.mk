# Formatting: Prettier for the TypeScript projects and their styles, clang-format for the host.
# `make format` rewrites; `test-format` (part of `make test`) only checks.
# The contract's generator is the one script of the host's tree: it is checked with the TypeScript.
FORMAT_TS_DIRS := ui devapi tests bench src/bridge/generate_contract.mjs
FORMAT_CPP_FILES = $(shell cd $(ROOT) && git ls-files '*.cpp' '*.hpp' '*.h')

.PHONY: format test-format
format: bootstrap
	@cd $(ROOT) && node_modules/.bin/prettier --write --log-level=warn $(FORMAT_TS_DIRS)
	@cd $(ROOT) && clang-format -i $(FORMAT_CPP_FILES)

test-format: bootstrap
	@echo "== test-format: prettier"
	@cd $(ROOT) && node_modules/.bin/prettier --check --log-level=warn $(FORMAT_TS_DIRS) || \
	  { echo "test-format: run 'make format' to fix the files above"; exit 1; }
	@echo "== test-format: clang-format"
	@cd $(ROOT) && clang-format --dry-run -Werror $(FORMAT_CPP_FILES) || \
	  { echo "test-format: run 'make format' to fix the files above"; exit 1; }
	@echo "== test-format: passed"

TEST_TARGETS += test-format
