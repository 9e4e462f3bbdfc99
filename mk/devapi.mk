# The local stand-in of the community web API (devapi/).
#   make devapi        run it in the foreground on 127.0.0.1:$(DEVAPI_PORT) (default 8787)
#   make test-devapi   type-check it against the shared record types and run its HTTP suites
#
# Other recipes start a private one with $(devapi-start): it runs the stand-in on a free port in the
# background of the recipe's shell, exports DEVAPI_URL (http://127.0.0.1:PORT) and DEVAPI_PID, and stops
# it when that shell exits. Use it at the head of one recipe line:
#   some-target:
#   	@$(devapi-start); my-test --api "$$DEVAPI_URL/api"
DEVAPI_DIR := $(ROOT)/devapi
DEVAPI_PORT ?= 8787

define devapi-start
devapi_log=$$(mktemp); \
( cd $(DEVAPI_DIR) && exec node --import tsx src/main.ts --port 0 ) >"$$devapi_log" 2>&1 & DEVAPI_PID=$$!; \
trap 'kill $$DEVAPI_PID 2>/dev/null; wait $$DEVAPI_PID 2>/dev/null; rm -f "$$devapi_log"' EXIT; \
DEVAPI_URL=""; \
for _ in $$(seq 300); do \
  DEVAPI_URL=$$(sed -n 's/^DEVAPI_LISTENING //p' "$$devapi_log"); \
  [ -n "$$DEVAPI_URL" ] && break; kill -0 $$DEVAPI_PID 2>/dev/null || break; sleep 0.1; \
done; \
[ -n "$$DEVAPI_URL" ] || { echo "devapi did not start:"; cat "$$devapi_log"; exit 1; }; \
export DEVAPI_URL DEVAPI_PID
endef

.PHONY: devapi test-devapi

devapi:
	@cd $(DEVAPI_DIR) && exec node --import tsx src/main.ts --port $(DEVAPI_PORT)

test-devapi: bootstrap
	@echo "== test-devapi: type-check (devapi with ui/core/api/records.ts)"
	@cd $(DEVAPI_DIR) && npx tsc --noEmit -p .
	@echo "== test-devapi: HTTP suites on 127.0.0.1"
	@cd $(DEVAPI_DIR) && home=$$(mktemp -d) && \
	  HOME=$$home XDG_CONFIG_HOME=$$home/.config XDG_DATA_HOME=$$home/.local/share XDG_CACHE_HOME=$$home/.cache \
	  node --import tsx --test --test-reporter=spec 'src/**/*.test.ts'; status=$$?; rm -rf "$$home"; \
	  [ $$status -eq 0 ] || { echo "== test-devapi: FAILED"; exit $$status; }
	@echo "== test-devapi: the devapi-start helper"
	@$(devapi-start); \
	  code=$$(curl -s -o /dev/null -w '%{http_code}' "$$DEVAPI_URL/api/auth/me"); \
	  [ "$$code" = 401 ] || { echo "devapi-start: $$DEVAPI_URL/api/auth/me answered $$code, not 401"; exit 1; }; \
	  echo "devapi-start: $$DEVAPI_URL answers"
	@echo "== test-devapi: passed"

TEST_TARGETS += test-devapi
TEST_WITHOUT_BUILDS += test-devapi
