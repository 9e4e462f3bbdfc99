# Packages: the Windows installer, the Linux archive and their signed feed entries.
#   make package [PACKAGE_KEY=path/to/minisign.key] [PACKAGE_BASE_URL=https://…/files]
#   make test-package   the installer, the link handover and the update path under wine;
#                       the Linux archive and its feed signature
PACKAGE_KEY ?= $(ROOT)/devapi/keys/update.key
PACKAGE_BASE_URL ?= http://127.0.0.1:8787/api/updates/files
PACKAGE_OUT ?= $(ROOT)/out/packages
# The same launcher built as the next version, for the update test.
WINDOWS_NEXT_BUILD := $(ROOT)/build/windows-next
WINDOWS_UPDATER_PROBE = $(WINDOWS_BUILD)/src/update/tarnwick_update_probe.exe

.PHONY: package test-package windows-next
package: host windows
	bash scripts/package --key $(PACKAGE_KEY) --base-url $(PACKAGE_BASE_URL) --out $(PACKAGE_OUT) \
	  --windows-exe $(WINDOWS_EXE) --linux-exe $(LINUX_EXE)

windows-next: windows
	@cmake --preset windows -B $(WINDOWS_NEXT_BUILD) -DTARNWICK_VERSION=1.0.52 -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(WINDOWS_NEXT_BUILD) -j4 --target tarnwick
	@cmake --build --preset windows -j4 --target tarnwick_update_probe

test-package: host windows-next
	@echo "== test-package: the Linux archive"
	@bash tests/package/linux_archive_test.sh $(LINUX_EXE)
	@echo "== test-package: the Windows installer under wine"
	@out=$$(mktemp -d) && trap 'rm -rf "$$out"' EXIT && \
	  bash scripts/package --windows-exe $(WINDOWS_EXE) --out $$out >/dev/null && \
	  bash tests/package/windows_resources_test.sh $(WINDOWS_EXE) $$out/Tarnwick-1.0.51-windows-x86_64-setup.exe 1.0.51 && \
	  xvfb-run -a bash tests/package/windows_installer_test.sh $$out/Tarnwick-1.0.51-windows-x86_64-setup.exe
	@echo "== test-package: the Windows update path under wine"
	@xvfb-run -a bash tests/package/windows_update_test.sh $(WINDOWS_EXE) $(WINDOWS_NEXT_BUILD)/src/app/tarnwick.exe $(WINDOWS_UPDATER_PROBE)
	@echo "== test-package: passed"

TEST_TARGETS += test-package
