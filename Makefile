# Thin entry points. The real work lives in scripts/ and in each concern's mk/*.mk fragment.
SHELL := /bin/bash
ROOT := $(CURDIR)
export PATH := $(ROOT)/tools/node/bin:$(PATH)

PRESET ?= dev
BUILD_DIR := $(ROOT)/build/$(PRESET)
# The release build with the stand-in's settings that the install and update tests ship
# (set here because several fragments name it in their prerequisites).
TEST_SHIPPED := release-standin
# The launcher's version and the version the update tests build as its next one, defined once
# in CMakeLists.txt and read through scripts/identity.sh.
LAUNCHER_VERSION := $(shell root=$(ROOT); . $(ROOT)/scripts/identity.sh; echo $$tarnwick_version)
TEST_NEXT_VERSION := $(shell root=$(ROOT); . $(ROOT)/scripts/identity.sh; echo $$tarnwick_next_version)

# Every build uses all the cores nproc reports (OMP_NUM_THREADS lowers it on a shared machine).
BUILD_JOBS := $(shell nproc)
# The builds of one tree share their compiler output through ccache (installed by bootstrap):
# the next-version and release variants differ from the first build in a few files. Paths are
# hashed relative to the tree and not by build folder, so two folders of it share the entries.
# CMake reads the launcher variables when it first configures a folder.
ifneq ($(shell command -v ccache),)
  export CMAKE_C_COMPILER_LAUNCHER := ccache
  export CMAKE_CXX_COMPILER_LAUNCHER := ccache
  export CCACHE_BASEDIR := $(ROOT)
  export CCACHE_NOHASHDIR := 1
endif

# Fragments append their targets to these lists.
TEST_TARGETS :=
BENCH_TARGETS :=
# For tests/run_suites.sh: the shared builds the suites need (made once, before the suites that
# use them), the suites that need none of them (they start at once), and the suites that need
# the machine's network (the others each get a private one).
TEST_BUILDS :=
TEST_WITHOUT_BUILDS :=
TEST_ONLINE :=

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
	@bash tests/run_suites.sh --builds "$(TEST_BUILDS)" --no-builds "$(TEST_WITHOUT_BUILDS)" \
	  --online "$(TEST_ONLINE)" $(TEST_TARGETS)

bench: bootstrap build
	@$(MAKE) --no-print-directory $(BENCH_TARGETS)
