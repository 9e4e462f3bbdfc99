# Lint: ESLint over ui/, devapi/, tests/ and bench/ with the root eslint.config.js (TypeScript,
# the hook rules, the interface's import layers as no-restricted-paths zones, and the type-aware
# rules on floating and misused promises, which read each TypeScript project's tsconfig).
.PHONY: lint test-lint
lint: bootstrap
	@cd $(ROOT) && node_modules/.bin/eslint --fix .

test-lint: bootstrap
	@echo "== test-lint: eslint"
	@cd $(ROOT) && node_modules/.bin/eslint --max-warnings 0 . && echo "== test-lint: passed"

TEST_TARGETS += test-lint

# clang-tidy over the host's own sources with the checks of .clang-tidy, reading the compile
# database of a configure of its own (build/tidy: nothing is compiled there, so it never races
# a suite's build). Every finding fails; the files run side by side, $(nproc) at a time.
TIDY_BUILD := $(ROOT)/build/tidy
.PHONY: test-tidy
test-tidy: bootstrap
	@echo "== test-tidy: clang-tidy"
	@cmake --preset dev -B $(TIDY_BUILD) >/dev/null
	@set -o pipefail; cd $(ROOT) && run-clang-tidy -p $(TIDY_BUILD) -quiet -j $$(nproc) \
	  '^$(ROOT)/src/.*\.cpp$$' 2>/dev/null | sed -E 's/\x1b\[[0-9;]*m//g; /^(clang-tidy-[0-9]+ |$$)/d' || \
	  { echo "test-tidy: clang-tidy found the problems above (checks and reasons: .clang-tidy)"; exit 1; }
	@echo "== test-tidy: passed"

TEST_TARGETS += test-tidy
