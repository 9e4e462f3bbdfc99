# Journeys on the real launcher: the dev build (GTK + WebKitGTK) under Xvfb, driven by
# WebKitWebDriver, each suite against its own stand-in API with a temporary HOME.
#   make test-host-e2e   the journeys; a picture of each screen in tests/e2e/output/host/
#   make demo            the same walk for a machine without a display: a picture of every screen
#                        the launcher reaches, once drawn without compositing (what software GL
#                        gets) and once composited through GL: DEMO_DIR/compositing-{off,on}
# The dev build's web API address (127.0.0.1:8787) is compiled in, so the suites run one at a
# time and each needs that port free while it runs.
HOST_E2E_JOURNEYS := session account_change deep_link channel play shop settings_game frame update lifecycle release_build keyring web_process wayland
HOST_E2E_SHOTS := $(ROOT)/tests/e2e/output/host
DEMO_DIR ?= $(ROOT)/out/demo
# The update journey serves the same launcher built as the next version (TEST_NEXT_VERSION).
HOST_E2E_NEXT_DIR := $(ROOT)/build/$(PRESET)-next
# The release_build journey starts the launcher as the `release` preset configures it. The
# repository holds no release signing key, so this build takes the stand-in's public key.
HOST_E2E_RELEASE_DIR := $(ROOT)/build/release-check

# Runs the journeys with the shots folder given as $(1).
define host-e2e-run
home=$$(mktemp -d /tmp/tarnwick-host-e2e-run.XXXXXX); \
cd $(ROOT)/tests/e2e && HOME=$$home TARNWICK_HOST_EXE=$(LINUX_EXE) TARNWICK_HOST_SHOTS=$(1) \
  TARNWICK_HOST_NEXT_EXE=$(HOST_E2E_NEXT_DIR)/src/app/tarnwick TARNWICK_HOST_NEXT_VERSION=$(TEST_NEXT_VERSION) \
  TARNWICK_HOST_RELEASE_EXE=$(HOST_E2E_RELEASE_DIR)/src/app/tarnwick \
  xvfb-run -a node --import tsx --test --test-concurrency=1 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=./host/harness/summary.ts --test-reporter-destination=stdout \
  $(foreach j,$(HOST_E2E_JOURNEYS),host/journeys/$(j).test.ts); status=$$?; \
rm -rf $$home; exit $$status
endef

.PHONY: test-host-e2e demo host-e2e-next host-e2e-release

host-e2e-next: host
	@echo "== host-e2e: the launcher built as $(TEST_NEXT_VERSION) for the update journey ($(HOST_E2E_NEXT_DIR))"
	@cmake --preset $(PRESET) -B $(HOST_E2E_NEXT_DIR) -DTARNWICK_VERSION=$(TEST_NEXT_VERSION) >/dev/null
	@log=$$(mktemp); cmake --build $(HOST_E2E_NEXT_DIR) -j$(BUILD_JOBS) --target tarnwick >$$log 2>&1 \
	  || { cat $$log; rm -f $$log; exit 1; }; rm -f $$log

host-e2e-release: bootstrap
	@echo "== host-e2e: the launcher configured for release, with a test update key ($(HOST_E2E_RELEASE_DIR))"
	@cmake --preset release -B $(HOST_E2E_RELEASE_DIR) -DTARNWICK_UPDATE_PUBKEY_FILE=$(ROOT)/devapi/keys/update.pub.b64 >/dev/null
	@log=$$(mktemp); cmake --build $(HOST_E2E_RELEASE_DIR) -j$(BUILD_JOBS) --target tarnwick >$$log 2>&1 \
	  || { cat $$log; rm -f $$log; exit 1; }; rm -f $$log

test-host-e2e: host-e2e-next host-e2e-release
	@echo "== test-host-e2e: journeys on the real launcher under Xvfb (pictures in tests/e2e/output/host/)"
	@cd $(ROOT)/tests/e2e && npx tsc -p host/tsconfig.json
	@rm -rf $(HOST_E2E_SHOTS)
	@($(call host-e2e-run,$(HOST_E2E_SHOTS))) && echo "== test-host-e2e: passed" || { echo "== test-host-e2e: FAILED"; exit 1; }

demo: host-e2e-next host-e2e-release
	@rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR)
	@echo "make demo: the stand-in API and the real launcher under Xvfb, walking the main journeys in both rendering modes"
	@status=0; for mode in off on; do dir=$(DEMO_DIR)/compositing-$$mode; \
	  echo "make demo: TARNWICK_COMPOSITING=$$mode"; \
	  (export TARNWICK_COMPOSITING=$$mode; $(call host-e2e-run,$$dir)) || status=1; \
	  echo "make demo: $$(grep -c . $$dir/index.txt 2>/dev/null || echo 0) screens in $$dir (index.txt lists them in order)"; \
	done; exit $$status

TEST_TARGETS += test-host-e2e
TEST_BUILDS += host-e2e-next host-e2e-release
