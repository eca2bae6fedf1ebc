# Hotaru: the two commands of the README.
#   make run   build everything (Release) and start the demo game in a window
#   make test  build everything and run the tests
BUILD      ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean tsan

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-demo $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/hotaru-bench

clean:
	@rm -rf $(BUILD)

# The unit tests under ThreadSanitizer (the audio thread handover).
tsan:
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOTARU_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target hotaru-unit-tests
	@build-tsan/tests/hotaru-unit-tests --gtest_filter='Mixer.*:SoundTest.*'
