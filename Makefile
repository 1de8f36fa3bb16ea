# Mirl: `make run` and `make test` set up everything they need on Debian 12.
SHELL := /bin/bash
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Tests, `make run` and the benchmarks steer the app in the build folder through environment
# variables that only such a build reads; what is installed and packaged never reads them.
TEST_HOOKS := -DMIRL_TEST_HOOKS=ON
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all bootstrap web host build run test test-host test-sanitize test-windows test-web bench install package clean

all: build

bootstrap:
	bash scripts/bootstrap

web: bootstrap
	cd web && npm run build

host: web
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(TEST_HOOKS)
	cmake --build $(BUILD) -j$(JOBS)

build: host

# Only what running needs: the app, its window module and the demo player, none of the tests.
run: web
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(TEST_HOOKS)
	cmake --build $(BUILD) -j$(JOBS) --target mirl mirl-shell mirl-demo-player
	bash scripts/run

test: test-web test-host test-sanitize test-windows

# Unit, integration and end-to-end layers of the host, all through ctest.
test-host: build
	ctest --test-dir $(BUILD) --output-on-failure

# The platform-free host code again under AddressSanitizer and UBSan.
test-sanitize: bootstrap
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMIRL_SANITIZE=ON -DMIRL_WITH_SHELL=OFF \
		$(TEST_HOOKS)
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -L unit

# The platform-free host cross-compiled for Windows with mingw-w64 (static libraries, no tests),
# so a POSIX-only call outside host/platform/ fails here.
test-windows: bootstrap
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
		-DMIRL_PLATFORM_FREE_ONLY=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)

test-web: web
	cd web && npm test
	cd web && npm run test:browser

bench: build
	bash bench/run

# Installs what the last build made (building first only if there is none), so that
# `make && sudo make install` leaves no files of root's in the tree.
install:
	@[ -f "$(BUILD)/CMakeCache.txt" ] || $(MAKE) build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of the same files under /usr, written to $(BUILD).
package: build
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WINDOWS_BUILD) web/dist
