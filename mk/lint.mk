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
TEST_WITHOUT_BUILDS += test-lint
