# Linux graphics stacks that differ from ours, on the real launcher under Xvfb.
#   make test-graphics   the web view's EGL taken away: the launcher starts again once with
#                        WebKitGTK's fallback renderer, keeps the choice and logs it
.PHONY: test-graphics

test-graphics: host
	@echo "== test-graphics: the rendering fallback after a forced graphics failure"
	@xvfb-run -a bash $(ROOT)/tests/graphics/rendering_fallback_test.sh $(LINUX_EXE) \
	  && echo "== test-graphics: passed" || { echo "== test-graphics: FAILED"; exit 1; }

TEST_TARGETS += test-graphics
