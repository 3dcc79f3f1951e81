# SPDX-License-Identifier: MIT
# The user's entry point.  `make demo` and `make check` work on a fresh
# Debian 12 machine as root: they install what is missing first.
BUILD_DIR ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE ?=
TSAN ?=
# Libraries below us keep caches for the process's lifetime: leak reports are noise.
export ASAN_OPTIONS ?= detect_leaks=0

ifeq ($(SANITIZE),1)
  BUILD := $(BUILD_DIR)-sanitize
  CMAKE_FLAGS += -DVELTO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVELTO_BENCH=OFF
else ifeq ($(TSAN),1)
  # ThreadSanitizer: the threaded stress tests (label "threads") only.
  BUILD := $(BUILD_DIR)-tsan
  CMAKE_FLAGS += -DVELTO_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_BENCH=OFF
  CTEST_FLAGS += -L threads
  BUILD_TARGETS := --target threads-test threads-many-fonts-test threads-xft-test
else
  BUILD := $(BUILD_DIR)
endif
ifneq ($(CI),)
  CMAKE_FLAGS += -DVELTO_WERROR=ON
endif

.PHONY: all deps configure build demo gallery docs deb check bench install fuzz clean

all: build

deps:
	@sh tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS) $(BUILD_TARGETS)

demo: build
	sh tools/demo.sh $(BUILD)

# The README's pictures, re-rendered into docs/gallery/ (see tools/gallery.sh).
gallery: build
	sh tools/gallery.sh $(BUILD)

# The HTML API reference in $(BUILD)/docs/reference/ (gi-docgen).
docs: configure
	cmake --build $(BUILD) -j $(JOBS) --target docs

# The Debian packages, built by dpkg-buildpackage from a copy of the source
# tree in $(BUILD)/deb/ (the tree itself stays clean), land in
# $(BUILD)/deb/ (tools/make-deb.sh; packages newer than every source file
# are kept); the test labelled package then installs and uses them.
deb: build
	sh tools/make-deb.sh $(BUILD)/deb $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -L package
	@echo "The packages are in $(BUILD)/deb/:"; ls $(BUILD)/deb/*.deb

check: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300 $(CTEST_FLAGS)

bench: build
	sh bench/run.sh $(BUILD)

# libFuzzer builds of the fuzz targets, with AddressSanitizer and UBSan,
# in $(BUILD_DIR)-fuzz/bin/fuzz-*; run one with its corpus, e.g.
#   build-fuzz/bin/fuzz-markup -max_total_time=600 fuzz/corpus/markup
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)-fuzz -DVELTO_FUZZ=ON -DVELTO_SANITIZE=ON \
	    -DVELTO_TESTS=OFF -DVELTO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target $(patsubst fuzz/%.cc,%,$(wildcard fuzz/fuzz-*.cc))

# Builds the tree as it is configured (configuring it first only when it
# never was) and installs it under the prefix it was configured with, or
# under a PREFIX given to make: the tree stays as it was.
install:
	@[ -f $(BUILD)/CMakeCache.txt ] || $(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) $(BUILD_TARGETS)
	cmake --install $(BUILD) $(if $(filter file,$(origin PREFIX)),,--prefix $(PREFIX))

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-sanitize $(BUILD_DIR)-tsan $(BUILD_DIR)-fuzz
