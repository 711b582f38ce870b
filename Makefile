# Two commands do all the set-up on a fresh Debian machine:
#   make run    installs the dependencies, builds Pagora and starts it
#   make test   installs the dependencies, builds Pagora and runs the whole test suite

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
WERROR ?= $(if $(CI),ON,OFF)
JOBS ?= $(shell nproc)

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPAGORA_SANITIZE=$(SANITIZE) -DPAGORA_WERROR=$(WERROR)

.PHONY: all deps configure build run test clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(BUILD_DIR)/bin/pagora

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD_DIR)
