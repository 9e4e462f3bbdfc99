# Game integration on Linux: the rules of both flavours against fakes, and the Linux
# effects for real (a stand-in NanosWorld.exe started and watched, the desktop entry).
.PHONY: game-test-build test-game
TEST_TARGETS += test-game
TEST_BUILDS += game-test-build

game-test-build:
	@echo "== test-game: build"
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD_DIR) -j$(BUILD_JOBS) --target tarnwick_game_test

test-game: game-test-build
	@echo "== test-game: GoogleTest suites"
	@ctest --test-dir $(BUILD_DIR) -L '^tarnwick_game$$' --output-on-failure -j4 --timeout 300 \
	  && echo "== test-game: passed"
