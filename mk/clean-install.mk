# The install on a machine that has never seen a build: a minimal Debian 12 root (debootstrap,
# cached with the downloaded packages in build/clean-install) and a clean wine prefix.
#   make test-clean-install   about 3 minutes the first time, under 2 once the root is cached
# Needs root (chroot, mounts) and the Debian mirror; the launcher itself starts without network.
.PHONY: test-clean-install
# The packages as players get them: the release builds with the stand-in's settings (mk/package.mk).
test-clean-install: shipped-$(TEST_SHIPPED)
	@echo "== test-clean-install: the Linux archive in a fresh Debian 12 root, the installer in a clean wine prefix"
	@out=$$(mktemp -d) && trap 'rm -rf "$$out"' EXIT && \
	  bash scripts/package --linux-exe $(ROOT)/build/$(TEST_SHIPPED)/src/app/tarnwick \
	    --windows-exe $(ROOT)/build/windows-$(TEST_SHIPPED)/src/app/tarnwick.exe --out $$out >/dev/null && \
	  bash tests/clean-install/run.sh $$out/tarnwick-$(LAUNCHER_VERSION)-linux-x86_64.tar.gz $$out/Tarnwick-$(LAUNCHER_VERSION)-windows-x86_64-setup.exe && \
	  echo "== test-clean-install: passed"

TEST_TARGETS += test-clean-install
TEST_BUILDS += shipped-$(TEST_SHIPPED)
# Installs the runtime packages from the Debian mirror in its root.
TEST_ONLINE += test-clean-install
