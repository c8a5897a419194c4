# The two commands of the README. Everything else is CMake.
.PHONY: run test

JOBS ?= $(shell nproc)

run:
	bash scripts/setup.sh
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	bash scripts/run.sh build/default

test:
	bash scripts/setup.sh
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan
