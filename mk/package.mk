# Packages: the Windows installer, the Linux archive and their signed feed entries.
#   make package [PACKAGE_KEY=path/to/minisign.key] [PACKAGE_BASE_URL=https://…/files]
PACKAGE_KEY ?= $(ROOT)/devapi/keys/update.key
PACKAGE_BASE_URL ?= http://127.0.0.1:8787/api/updates/files
PACKAGE_OUT ?= $(ROOT)/out/packages

.PHONY: package test-package
package: host windows
	bash scripts/package --key $(PACKAGE_KEY) --base-url $(PACKAGE_BASE_URL) --out $(PACKAGE_OUT) \
	  --windows-exe $(WINDOWS_EXE) --linux-exe $(LINUX_EXE)
