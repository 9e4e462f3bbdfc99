# Accounts (sign-in screens, account linking, settings page). Its Vitest suites run inside test-ui
# and its journeys inside test-e2e; this target runs only the accounts part of both, for quick turns.
.PHONY: test-accounts
test-accounts: bootstrap
	@cd $(ROOT)/ui && echo "== test-accounts: vitest (ui/accounts)" && HOME=$$(mktemp -d) npx vitest run accounts
	@cd $(ROOT)/tests/e2e && echo "== test-accounts: journeys in Chromium" && \
	  HOME=$$(mktemp -d) node --import tsx --test journeys/accounts.test.ts && \
	  echo "== test-accounts: passed"
