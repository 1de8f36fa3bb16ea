# Mirl: `make run` and `make test` set up everything they need on Debian 12.
SHELL := /bin/bash
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all bootstrap web host build run test test-host test-sanitize test-web bench install package clean

all: build

bootstrap:
	bash scripts/bootstrap

web: bootstrap
	cd web && npm run build

host: web
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

build: host

run: build
	bash scripts/run

test: test-web test-host test-sanitize

# Unit, integration and end-to-end layers of the host, all through ctest.
test-host: build
	ctest --test-dir $(BUILD) --output-on-failure

# The platform-free host code again under AddressSanitizer and UBSan.
test-sanitize: bootstrap
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMIRL_SANITIZE=ON -DMIRL_WITH_SHELL=OFF
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -L unit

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
	rm -rf $(BUILD) $(SANITIZE_BUILD) web/dist
