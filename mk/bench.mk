# Benchmarks: the launcher measured side by side with its baselines in one run.
#   make bench            (top Makefile) bootstrap, build, then every target in BENCH_TARGETS
#   make bench-launcher   the table: start-up, memory, size, bridge latency, stalls, idle CPU, updates
#   BENCH_QUICK=1         short windows and fewer runs, for iterating (figures are rougher)
#   make bench-tools      only the baseline programs and the update driver (build/bench)
BENCH_DIR := $(ROOT)/build/bench
BENCH_FLOOR := $(BENCH_DIR)/webkit_floor
BENCH_UPDATE := $(BENCH_DIR)/update_bench
BENCH_UPDATE_LIB := $(BUILD_DIR)/src/update/libtarnwick_update.a

.PHONY: bench-tools bench-launcher

$(BENCH_FLOOR): $(ROOT)/bench/baselines/webkit_floor.c
	@mkdir -p $(BENCH_DIR)
	cc -O2 -o $@ $< $$(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)

# Linked against the updater's own library, so it measures the code that ships.
$(BENCH_UPDATE): $(ROOT)/bench/update/update_bench.cpp $(BENCH_UPDATE_LIB)
	@mkdir -p $(BENCH_DIR)
	c++ -std=c++20 -O2 -I$(ROOT)/src -o $@ $< $(BENCH_UPDATE_LIB) $$(pkg-config --libs libcurl zlib libgcrypt)

$(BENCH_UPDATE_LIB):
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD_DIR) -j4 --target tarnwick_update

bench-tools: $(BENCH_FLOOR) $(BENCH_UPDATE)

bench-launcher: bench-tools
	@cmake --build $(BUILD_DIR) -j4 --target tarnwick
	@xvfb-run -a -s "-screen 0 1920x1080x24" node $(ROOT)/bench/harness/run.ts \
	  --root $(ROOT) --host $(BUILD_DIR)/src/app/tarnwick --floor $(BENCH_FLOOR) --update $(BENCH_UPDATE) \
	  --out $(BENCH_DIR)/results

BENCH_TARGETS += bench-launcher
