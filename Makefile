# The user's entry point.  `make demo` and `make check` work on a fresh
# Debian 12 machine as root: they install what is missing first.
BUILD_DIR ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE ?=

ifeq ($(SANITIZE),1)
  BUILD := $(BUILD_DIR)-sanitize
  CMAKE_FLAGS += -DVELTO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVELTO_BENCH=OFF
else
  BUILD := $(BUILD_DIR)
endif
ifneq ($(CI),)
  CMAKE_FLAGS += -DVELTO_WERROR=ON
endif

.PHONY: all deps configure build demo check bench install fuzz clean

all: build

deps:
	@sh tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	sh tools/demo.sh $(BUILD)

check: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300

bench: build
	sh bench/run.sh $(BUILD)

fuzz: deps
	cmake -S fuzz -B $(BUILD)-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)-fuzz -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-sanitize $(BUILD_DIR)-fuzz
