# Packages: the Windows installer, the Linux archive and their signed feed entries, built
# optimised and stripped; the debugging information stays beside them in $(PACKAGE_OUT)/symbols.
#   make package [PACKAGE_KEY=path/to/minisign.key] [PACKAGE_BASE_URL=https://…/files]
#                [RELEASE_PUBKEY=file]
#       with the release update key there (RELEASE_PUBKEY, default keys/release-update.pub.b64):
#       the presets release and windows-release (the community's services); without it, the same
#       build with the stand-in's settings (release-standin, windows-release-standin), said in one line
#   make test-package   the Linux archive and its update path, the installer, the link handover and
#                       the update path under wine: release builds with the stand-in's settings;
#                       the rollback of a version that ends at start: test builds under wine
#                       pictures of the installer's pages in French and English in
#                       tests/package/output/installer/<locale>/
RELEASE_PUBKEY ?= $(ROOT)/keys/release-update.pub.b64
STANDIN_PUBKEY := $(ROOT)/devapi/keys/update.pub.b64
ifneq ($(wildcard $(RELEASE_PUBKEY)),)
  PACKAGE_SETTINGS := release
  PACKAGE_PUBKEY := $(abspath $(RELEASE_PUBKEY))
  PACKAGE_BASE_URL ?= https://api.tarnwick.fr/api/updates/files
  PACKAGE_SAYS := the release settings (the community's services, update key $(RELEASE_PUBKEY))
else
  PACKAGE_SETTINGS := release-standin
  PACKAGE_PUBKEY := $(STANDIN_PUBKEY)
  PACKAGE_BASE_URL ?= http://127.0.0.1:8787/api/updates/files
  PACKAGE_SAYS := the stand-in's settings (loopback API and key), not for players: no release key at $(RELEASE_PUBKEY)
endif
PACKAGE_KEY ?= $(ROOT)/devapi/keys/update.key
PACKAGE_OUT ?= $(ROOT)/out/packages
# The release presets carry the release key the caller named.
shipped_configure = $(if $(filter release,$(1)),-DTARNWICK_UPDATE_PUBKEY_FILE=$(abspath $(RELEASE_PUBKEY)))
WINDOWS_UPDATER_PROBE = $(WINDOWS_BUILD)/src/update/tarnwick_update_probe.exe
LINUX_UPDATER_PROBE = $(BUILD_DIR)/src/update/tarnwick_update_probe_current

# The Windows test build (its test switches compiled in) as the next version, for the rollback
# of a version that ends at start.
WINDOWS_TEST_NEXT_DIR := $(ROOT)/build/windows-next

.PHONY: package test-package package-next windows-test-next package-probes

# shipped-S: the launcher for Linux (preset S, build/S) and Windows (preset windows-S).
shipped-%: windows-deps
	@cmake --preset $* $(call shipped_configure,$*) >/dev/null
	@cmake --build $(ROOT)/build/$* -j$(BUILD_JOBS) --target tarnwick
	@cmake --preset windows-$* $(call shipped_configure,$*) >/dev/null
	@cmake --build $(ROOT)/build/windows-$* -j$(BUILD_JOBS) --target tarnwick

package: shipped-$(PACKAGE_SETTINGS)
	@echo "package: built from $(PACKAGE_SAYS)"
	@bash scripts/package --key $(PACKAGE_KEY) --pubkey $(PACKAGE_PUBKEY) --base-url $(PACKAGE_BASE_URL) \
	  --out $(PACKAGE_OUT) --windows-exe $(ROOT)/build/windows-$(PACKAGE_SETTINGS)/src/app/tarnwick.exe \
	  --linux-exe $(ROOT)/build/$(PACKAGE_SETTINGS)/src/app/tarnwick

package-next: shipped-$(TEST_SHIPPED)
	@for preset in $(TEST_SHIPPED) windows-$(TEST_SHIPPED); do \
	  cmake --preset $$preset -B $(ROOT)/build/$$preset-next -DTARNWICK_VERSION=$(TEST_NEXT_VERSION) >/dev/null && \
	  cmake --build $(ROOT)/build/$$preset-next -j$(BUILD_JOBS) --target tarnwick || exit 1; done

windows-test-next: windows-deps
	@cmake --preset windows -B $(WINDOWS_TEST_NEXT_DIR) -DTARNWICK_VERSION=$(TEST_NEXT_VERSION) >/dev/null
	@cmake --build $(WINDOWS_TEST_NEXT_DIR) -j$(BUILD_JOBS) --target tarnwick

# The headless updaters the update paths drive, and the Windows launcher the rollback starts.
package-probes: windows-tests
	@cmake --build $(WINDOWS_BUILD) -j$(BUILD_JOBS) --target tarnwick_update_probe tarnwick
	@cmake --preset $(PRESET) >/dev/null && cmake --build $(BUILD_DIR) -j$(BUILD_JOBS) --target tarnwick_update_probe_current

test-package: package-next windows-test-next package-probes
	@set -u; rc=0; shipped=$(ROOT)/build/$(TEST_SHIPPED)/src/app/tarnwick; \
	next=$(ROOT)/build/$(TEST_SHIPPED)-next/src/app/tarnwick; \
	windows=$(ROOT)/build/windows-$(TEST_SHIPPED)/src/app/tarnwick.exe; \
	windows_next=$(ROOT)/build/windows-$(TEST_SHIPPED)-next/src/app/tarnwick.exe; \
	echo "== test-package: the release configure and its update key"; \
	bash tests/package/release_settings_test.sh || rc=1; \
	echo "== test-package: the Linux archive"; \
	bash tests/package/linux_archive_test.sh $$shipped || rc=1; \
	echo "== test-package: the Linux update path"; \
	xvfb-run -a bash tests/package/linux_update_test.sh $$shipped $$next $(LINUX_UPDATER_PROBE) || rc=1; \
	echo "== test-package: the Windows installer under wine"; \
	out=$$(mktemp -d) && bash scripts/package --windows-exe $$windows --out $$out >/dev/null && \
	  bash tests/package/windows_resources_test.sh $$windows $$out/Tarnwick-$(LAUNCHER_VERSION)-windows-x86_64-setup.exe $(LAUNCHER_VERSION) && \
	  xvfb-run -a bash tests/package/windows_installer_test.sh $$out/Tarnwick-$(LAUNCHER_VERSION)-windows-x86_64-setup.exe || rc=1; \
	echo "== test-package: the installer's check of the WebView2 runtime under wine"; \
	xvfb-run -a bash tests/package/windows_runtime_check_test.sh $$out/Tarnwick-$(LAUNCHER_VERSION)-windows-x86_64-setup.exe || rc=1; \
	echo "== test-package: the installer's and uninstaller's pages in French and English under wine (pictures in tests/package/output/installer/)"; \
	xvfb-run -a -s "-screen 0 1024x768x24" bash tests/package/windows_installer_pages_test.sh \
	  $$out/Tarnwick-$(LAUNCHER_VERSION)-windows-x86_64-setup.exe $(ROOT)/tests/package/output/installer || rc=1; \
	rm -rf $$out; \
	echo "== test-package: the Windows update path under wine"; \
	xvfb-run -a bash tests/package/windows_update_test.sh $$windows $$windows_next $(WINDOWS_UPDATER_PROBE) || rc=1; \
	echo "== test-package: a quiet update that cannot write its files keeps the previous launcher, under wine"; \
	if unshare -m true 2>/dev/null; then \
	  unshare -m xvfb-run -a bash tests/package/windows_update_restore_test.sh $$windows $$windows_next || rc=1; \
	else echo "skipped: no mount namespace here (the test mounts a small tmpfs as the install folder)"; fi; \
	echo "== test-package: a quiet update whose new version ends at start is rolled back, under wine"; \
	xvfb-run -a bash tests/package/windows_update_rollback_test.sh $(WINDOWS_EXE) $(WINDOWS_TEST_NEXT_DIR)/src/app/tarnwick.exe $(WINDOWS_UPDATER_PROBE) || rc=1; \
	if [ $$rc -eq 0 ]; then echo "== test-package: passed"; else echo "== test-package: FAILED"; exit 1; fi

TEST_TARGETS += test-package
TEST_BUILDS += package-next windows-test-next package-probes

# install.sh's choice of package names and manager from os-release; needs no build.
.PHONY: test-install-script
test-install-script:
	@bash tests/package/install_script_test.sh

TEST_TARGETS += test-install-script
TEST_WITHOUT_BUILDS += test-install-script
