# scripts/bootstrap itself: without a network it installs from npm's cache or stops and says why.
.PHONY: test-bootstrap
test-bootstrap: bootstrap
	@echo "== test-bootstrap: scripts/bootstrap in a private network namespace"
	@bash tests/bootstrap/offline_test.sh

TEST_TARGETS += test-bootstrap
TEST_WITHOUT_BUILDS += test-bootstrap
