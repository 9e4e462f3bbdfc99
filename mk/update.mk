# Self-update: the host's update suites (real minisign, loopback HTTP, real processes that
# replace and restart themselves) and the interface's update cycle. The Windows updater's
# suite runs under wine with the rest of the Windows build (test-windows).
.PHONY: update-test-build test-update
update-test-build:
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD_DIR) -j$(BUILD_JOBS) --target tarnwick_update_test

test-update: update-test-build
	@set -u; home=$$(mktemp -d /tmp/tarnwick-update.XXXXXX); \
	echo "== test-update: host"; \
	HOME=$$home XDG_CONFIG_HOME=$$home/config XDG_CACHE_HOME=$$home/cache XDG_DATA_HOME=$$home/data \
	  TARNWICK_SOURCE_DIR=$(ROOT) $(BUILD_DIR)/src/update/tarnwick_update_test --gtest_brief=1; host=$$?; \
	echo "== test-update: interface"; \
	(cd $(ROOT)/ui && HOME=$$home npx vitest run core/updater); ui=$$?; \
	rm -rf $$home; \
	if [ $$host -eq 0 ] && [ $$ui -eq 0 ]; then echo "test-update: passed (host and interface)"; \
	else echo "test-update: FAILED (host=$$host interface=$$ui)"; exit 1; fi

TEST_TARGETS += test-update
TEST_BUILDS += update-test-build
