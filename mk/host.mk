# The native host: build it, test it, run it against the local stand-in API.
#   make host        configure and build the preset (build/$(PRESET)), interface included
#   make test-host   the host's GoogleTest suites, the real-window test under xvfb-run
#   make run         build, start the stand-in API, open the launcher; stops the API after
# Every folder's test program but the game's and the updater's, which have suites of their own
# (cmake/TarnwickModule.cmake's SUITE); their tests are labelled by program.
HOST_TESTS := tarnwick_host_tests
HOST_TEST_LABELS := ^tarnwick_
HOST_TEST_LABELS_ELSEWHERE := ^tarnwick_(game|update)$$
LINUX_EXE := $(BUILD_DIR)/src/app/tarnwick
# The dev preset's web API address is compiled in; the stand-in must listen there.
DEVAPI_PORT ?= 8787
DEVAPI_URL := http://127.0.0.1:$(DEVAPI_PORT)/

.PHONY: host test-host run

host: bootstrap
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j4

# Builds only what its tests need, so a broken interface build does not hide the host's
# own results (the product build is `make host`).
test-host: bootstrap
	@echo "== test-host: build"
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD_DIR) -j4 --target $(HOST_TESTS)
	@echo "== test-host: GoogleTest suites and the real window under Xvfb"
	@xvfb-run -a ctest --test-dir $(BUILD_DIR) -L '$(HOST_TEST_LABELS)' -LE '$(HOST_TEST_LABELS_ELSEWHERE)' --output-on-failure -j4 --timeout 300 \
	  && echo "== test-host: passed"

run: host
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display here (DISPLAY is not set), so no window can open; run it on a desktop session, or run make demo (the real launcher under Xvfb, a screenshot of every screen it reaches)."; \
	  exit 0; \
	fi; \
	answers() { [ "$$(curl -s -o /dev/null -w '%{http_code}' $(DEVAPI_URL) 2>/dev/null)" != "000" ]; }; \
	api=""; \
	if answers; then \
	  echo "make run: using the stand-in API already listening on $(DEVAPI_URL)"; \
	else \
	  echo "make run: starting the stand-in API on $(DEVAPI_URL)"; \
	  (cd $(ROOT)/devapi && exec setsid npm start --silent -- --port $(DEVAPI_PORT)) & api=$$!; \
	  trap 'kill -- -'"$$api"' 2>/dev/null; wait '"$$api"' 2>/dev/null' EXIT; trap 'exit 130' INT TERM; \
	  for _ in $$(seq 300); do answers && break; kill -0 $$api 2>/dev/null || break; sleep 0.2; done; \
	  answers || { echo "make run: the stand-in API did not start"; exit 1; }; \
	fi; \
	$(LINUX_EXE)

TEST_TARGETS += test-host
