# Benchmarks: the launcher measured side by side with its baselines in one run.
#   make bench            (top Makefile) bootstrap, build, then every target in BENCH_TARGETS
#   make bench-launcher   the table: start-up (and what the player sees of it, filmed), memory, idle CPU (shown and minimised), memory after
#                         walking every screen, the game running after Play, a 5-minute soak, package sizes,
#                         bridge latency, stalls, updates
#   make soak             only the soak, SOAK_MINUTES long (30 unless set), with its growth figures
#   BENCH_QUICK=1         3 starts and 15 s windows instead of 10 and 60 s, for iterating
#   BENCH_ONLY=start,player,memory,walk,game,soak,size,bridge,update   only those sections
#   make bench-tools      only the baseline window and the update driver (build/bench)
# The dev build talks to the stand-in API on 127.0.0.1:8787, so the run starts one there
# (waiting while another suite holds the port; BENCH_API_PORT for a build made for another). Results: build/bench/results/{table.md,results.json}.
BENCH_DIR := $(ROOT)/build/bench
BENCH_FLOOR := $(BENCH_DIR)/webkit_floor
BENCH_UPDATE := $(BENCH_DIR)/update_bench
BENCH_UPDATE_LIB := $(BUILD_DIR)/src/update/libtarnwick_update.a $(BUILD_DIR)/src/platform/libtarnwick_platform.a
BENCH_HOST ?= $(BUILD_DIR)/src/app/tarnwick

.PHONY: bench-tools bench-launcher bench-host-build bench-packages soak

bench-host-build:
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD_DIR) -j4 --target tarnwick tarnwick_update

$(BENCH_FLOOR): $(ROOT)/bench/baselines/webkit_floor.c
	@mkdir -p $(BENCH_DIR)
	cc -O2 -o $@ $< $$(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)

# Linked against the updater's own library, so it measures the code that ships.
$(BENCH_UPDATE): $(ROOT)/bench/update/update_bench.cpp $(BENCH_UPDATE_LIB)
	@mkdir -p $(BENCH_DIR)
	c++ -std=c++20 -O2 -I$(ROOT)/src -o $@ $< $(BENCH_UPDATE_LIB) $$(pkg-config --libs libcurl zlib libgcrypt)

bench-tools: bench-host-build
	@$(MAKE) --no-print-directory $(BENCH_FLOOR) $(BENCH_UPDATE)

# The size rows measure the packages as `make package` writes them (the release build, here
# with the stand-in's settings, so no release key is needed).
BENCH_PACKAGES := $(BENCH_DIR)/packages
bench-packages: shipped-release-standin
	@rm -rf $(BENCH_PACKAGES)
	@bash scripts/package --out $(BENCH_PACKAGES) >/dev/null \
	  --windows-exe $(ROOT)/build/windows-release-standin/src/app/tarnwick.exe \
	  --linux-exe $(ROOT)/build/release-standin/src/app/tarnwick

bench-launcher: bench-tools bench-packages
	@xvfb-run -a -s "-screen 0 1920x1080x24" node $(ROOT)/bench/harness/run.ts \
	  --root $(ROOT) --host $(BENCH_HOST) --floor $(BENCH_FLOOR) --update $(BENCH_UPDATE) \
	  --packages $(BENCH_PACKAGES) --out $(BENCH_DIR)/results

SOAK_MINUTES ?= 30
soak: bootstrap bench-tools
	@BENCH_ONLY=soak SOAK_MINUTES=$(SOAK_MINUTES) xvfb-run -a -s "-screen 0 1920x1080x24" node $(ROOT)/bench/harness/run.ts \
	  --root $(ROOT) --host $(BENCH_HOST) --floor $(BENCH_FLOOR) --update $(BENCH_UPDATE) \
	  --out $(BENCH_DIR)/soak

BENCH_TARGETS += bench-launcher

# The bench's own readings (smaps by path, the collector's log) checked on fixed texts.
.PHONY: test-bench
test-bench: bootstrap
	@echo "== test-bench"
	@cd $(ROOT) && node --test bench/harness/*.test.ts && echo "== test-bench: passed"

TEST_TARGETS += test-bench
TEST_WITHOUT_BUILDS += test-bench
