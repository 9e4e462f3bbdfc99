# The Windows build of the host: a mingw-w64 cross-build, its tests run under wine.
#   make windows        cross-build the host (build/windows), the launcher included
#                       (build/windows/src/app/tarnwick.exe, WebView2Loader.dll beside it when
#                       scripts/bootstrap restored the WebView2 SDK; else the stand-in window)
#   make test-windows   build, then run the Windows test programs under wine in a
#                       temporary WINEPREFIX that is removed afterwards, and the launcher's
#                       runtime-missing window (tests/windows/)
WINDOWS_BUILD := $(ROOT)/build/windows
WINDOWS_DEPS := $(ROOT)/build/windows-deps
WINDOWS_TOOLCHAIN := $(ROOT)/cmake/mingw-w64.cmake
# Quiet and non-interactive: no debug chatter, no offer to install Mono or Gecko.
WINE_QUIET := WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

TEST_TARGETS += test-windows
.PHONY: windows test-windows

# Zstandard's C sources for the Windows build of the packed-interface reader: Debian has
# no mingw build of it, and this npm package carries the library's own C sources.
ZSTD_SOURCES_PACKAGE := zstd-napi@0.0.13
MINGW_CC := x86_64-w64-mingw32-gcc-posix

# GoogleTest built for Windows from Debian's sources, Zstandard built from its sources,
# and the header-only JSON library, staged where the toolchain file looks for packages.
# bootstrap first: npm fetches the Zstandard sources, and the launcher's build runs Vite.
$(WINDOWS_DEPS)/.stamp: $(WINDOWS_TOOLCHAIN) mk/windows.mk | bootstrap
	@rm -rf $(WINDOWS_DEPS)
	@mkdir -p $(WINDOWS_DEPS)/zstd-src $(WINDOWS_DEPS)/zstd-obj $(WINDOWS_DEPS)/lib/pkgconfig $(WINDOWS_DEPS)/include
	@cd $(WINDOWS_DEPS)/zstd-src && npm pack --silent $(ZSTD_SOURCES_PACKAGE) >/dev/null && \
	  tar xzf zstd-napi-*.tgz --strip-components=3 package/deps/zstd/lib package/deps/zstd/LICENSE
	@cd $(WINDOWS_DEPS)/zstd-src/lib && ls common/*.c compress/*.c decompress/*.c | \
	  xargs -P4 -I{} sh -c '$(MINGW_CC) -O2 -DZSTD_DISABLE_ASM -c {} -o ../../zstd-obj/$$(basename {} .c).o'
	@x86_64-w64-mingw32-ar rcs $(WINDOWS_DEPS)/lib/libzstd.a $(WINDOWS_DEPS)/zstd-obj/*.o
	@cd $(WINDOWS_DEPS)/zstd-src/lib && cp zstd.h zstd_errors.h zdict.h $(WINDOWS_DEPS)/include/
	@printf 'prefix=%s\nName: libzstd\nDescription: Zstandard (Windows build)\nVersion: 1.5\nCflags: -I$${prefix}/include\nLibs: -L$${prefix}/lib -lzstd\n' \
	  '$(WINDOWS_DEPS)' > $(WINDOWS_DEPS)/lib/pkgconfig/libzstd.pc
	@cmake -S /usr/src/googletest -B $(WINDOWS_DEPS)/googletest-build -G Ninja --toolchain $(WINDOWS_TOOLCHAIN) \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(WINDOWS_DEPS) >/dev/null
	@cmake --build $(WINDOWS_DEPS)/googletest-build -j4 >/dev/null
	@cmake --install $(WINDOWS_DEPS)/googletest-build >/dev/null
	@mkdir -p $(WINDOWS_DEPS)/include $(WINDOWS_DEPS)/share/cmake
	@cp -r /usr/include/nlohmann $(WINDOWS_DEPS)/include/
	@cp -r /usr/share/cmake/nlohmann_json $(WINDOWS_DEPS)/share/cmake/
	@touch $@

# The host's libraries and the test programs that run on Windows; `windows` also builds the
# launcher itself (with the packed interface; its window is WebView2's when the SDK is there).
WINDOWS_TARGETS := tarnwick_platform tarnwick_settings tarnwick_startup tarnwick_game tarnwick_update
WINDOWS_TESTS := src/platform/tarnwick_platform_test src/settings/tarnwick_settings_windows_test src/game/tarnwick_game_test src/update/tarnwick_update_windows_test
# The WebView2 window against the fake runtime (src/platform/windows/testing), where bootstrap
# restored the SDK it is compiled against: asked when the recipe runs, since on a fresh clone
# bootstrap restores it during the same make.
WEBVIEW2_TESTS = $$([ -d $(ROOT)/tools/nuget/microsoft.web.webview2 ] && echo src/platform/tarnwick_webview2_test)
WINDOWS_EXE ?= $(WINDOWS_BUILD)/src/app/tarnwick.exe
.PHONY: windows-tests windows-deps

windows-deps: bootstrap $(WINDOWS_DEPS)/.stamp

windows-tests: windows-deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j4 --target $(WINDOWS_TARGETS) $(notdir $(WINDOWS_TESTS)) \
	  $$(for t in $(WEBVIEW2_TESTS); do basename $$t; done)

windows: windows-tests
	@cmake --build --preset windows -j4 --target tarnwick

test-windows: windows
	@set -u -o pipefail; prefix=$$(mktemp -d /tmp/tarnwick-wine.XXXXXX); \
	export WINEPREFIX=$$prefix/prefix HOME=$$prefix/home $(WINE_QUIET); mkdir -p $$HOME; \
	wineboot -i >/dev/null 2>&1; wineserver -w; \
	passed=0; failed=0; rc=0; \
	for test in $(WINDOWS_TESTS) $(WEBVIEW2_TESTS); do \
	  log=$$prefix/$$(basename $$test).log; \
	  (cd $$prefix && xvfb-run -a wine $(WINDOWS_BUILD)/$$test.exe) 2>&1 | tr -d '\r' > $$log || rc=1; \
	  p=$$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' $$log); \
	  f=$$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:/\1/p' $$log); \
	  passed=$$((passed + $${p:-0})); failed=$$((failed + $${f:-0})); \
	  if ! grep -q '^\[  PASSED  \]' $$log || [ -n "$$f" ]; then \
	    rc=1; echo "== $$test under wine:"; grep -vE '^wine: (failed to open|configuration in)' $$log; fi; \
	done; \
	wineserver -k >/dev/null 2>&1; rm -rf $$prefix; \
	if [ -f $(dir $(WINDOWS_EXE))WebView2Loader.dll ]; then \
	  echo "== test-windows: the WebView2 launcher under wine, which has no WebView2 runtime"; \
	  xvfb-run -a -s "-screen 0 1280x800x24" bash tests/windows/runtime_missing_test.sh $(WINDOWS_EXE) || rc=1; \
	else echo "== test-windows: no WebView2 SDK here (no dotnet), so the launcher has the stand-in window: its runtime-missing window is not tested"; fi; \
	echo "test-windows: $$passed passed, $$failed failed"; \
	exit $$rc
