# The real launcher used the way a screen reader uses it: through the accessibility bus
# (AT-SPI, read with pyatspi) on a private session bus, under Xvfb, against the stand-in API.
#   make test-a11y   sign-in, hub, shop, a pack's dialog, tickets and settings as the bus reads them
# Debian's own Python: pyatspi is a Debian package, not one of a virtual environment's.
A11Y_PYTHON := /usr/bin/python3

.PHONY: test-a11y

test-a11y: host
	@echo "== test-a11y: the launcher through the accessibility bus (what it reads on each screen)"
	@cd $(ROOT)/tests/a11y && TARNWICK_HOST_EXE=$(LINUX_EXE) \
	  dbus-run-session -- xvfb-run -a $(A11Y_PYTHON) screen_reader_journey.py \
	  && echo "== test-a11y: passed" || { echo "== test-a11y: FAILED"; exit 1; }

TEST_TARGETS += test-a11y
