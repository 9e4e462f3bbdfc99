# Play on the real host: the launcher (dev preset, stand-in API compiled in at 127.0.0.1:8787)
# under Xvfb, driven by WebKitWebDriver, starting the stand-in game program on admission.
.PHONY: test-play-host
test-play-host: bootstrap
	@echo "== test-play-host: build the launcher and the stand-in game"
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD_DIR) -j4 --target tarnwick nanos_world_recorder
	@cd $(ROOT)/tests/e2e && [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
	@cd $(ROOT)/tests/e2e && echo "== test-play-host: Play -> queue -> admission -> game start (screenshots in tests/e2e/output/)" && \
	  HOME=$$(mktemp -d) TARNWICK_HOST_EXE=$(BUILD_DIR)/src/app/tarnwick \
	  TARNWICK_RECORDER_DIR=$(BUILD_DIR)/src/game/recorder \
	  xvfb-run -a node --import tsx --test --test-concurrency=1 --test-reporter=spec host/play.test.ts && \
	  echo "== test-play-host: passed"

TEST_TARGETS += test-play-host
