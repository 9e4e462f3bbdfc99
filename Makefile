# Thin entry points. The real work lives in scripts/ and in each concern's mk/*.mk fragment.
SHELL := /bin/bash
ROOT := $(CURDIR)
export PATH := $(ROOT)/tools/node/bin:$(PATH)

PRESET ?= dev
BUILD_DIR := $(ROOT)/build/$(PRESET)
# The release build with the stand-in's settings that the install and update tests ship
# (set here because several fragments name it in their prerequisites).
TEST_SHIPPED := release-standin
# The launcher's version, defined once by CMakeLists.txt's project().
LAUNCHER_VERSION := $(shell sed -n 's/^project.tarnwick VERSION \([0-9.]*\).*/\1/p' $(ROOT)/CMakeLists.txt)

# Fragments append their targets to these lists.
TEST_TARGETS :=
BENCH_TARGETS :=

.PHONY: all bootstrap build run test bench
all: build

# Every target that needs npm packages depends on this: each project's `npm ci` runs again only
# when its lock file is newer than its node_modules/.bootstrap-stamp.
bootstrap:
	@bash scripts/bootstrap

build: bootstrap
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j$$(nproc)

include $(sort $(wildcard mk/*.mk))

test: bootstrap
	@$(MAKE) --no-print-directory -k $(TEST_TARGETS)

bench: bootstrap build
	@$(MAKE) --no-print-directory $(BENCH_TARGETS)
