# SPDX-License-Identifier: MIT
# The two everyday commands: `make run` builds and starts Tessik, `make test` builds and runs
# every test. Both install the Debian packages they need first (see scripts/install-deps.sh):
# `make run` only those to build and start the window, `make test` those of the tests too.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= OFF

.PHONY: run test test-asan build build-asan deps deps-run bench clean format check-format

deps:
	@scripts/install-deps.sh test

deps-run:
	@scripts/install-deps.sh run

# Only the window and what it carries (its pictures and help page) are built for it.
run: deps-run
	cmake --preset dev -DTESSIK_WERROR=$(WERROR)
	cmake --build --preset dev -j $(JOBS) --target tessik
	./build/bin/tessik

build: deps
	cmake --preset dev -DTESSIK_WERROR=$(WERROR)
	cmake --build --preset dev -j $(JOBS)

test: build
	ctest --preset dev -j $(JOBS)

build-asan: deps
	cmake --preset asan -DTESSIK_WERROR=$(WERROR)
	cmake --build --preset asan -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

bench: build
	./build/bin/bench_generator
	./build/bin/bench_canvas

clean:
	rm -rf build build-asan build-release build-package build-fuzz build-compare

format: deps
	scripts/check-format.sh --fix

check-format: deps
	scripts/check-format.sh
