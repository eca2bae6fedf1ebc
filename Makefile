# Hotaru: the two commands of the README.
#   make run   build everything (Release) and start the demo game in a window
#   make test  build everything and run the tests: the decoders and parsers under AddressSanitizer
#              and UBSan, the sound thread under ThreadSanitizer, then every test under CTest
BUILD      ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean asan tsan fuzz

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-demo $(BUILD)

test: build asan tsan
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/hotaru-bench

clean:
	@rm -rf $(BUILD) build-asan build-tsan build-fuzz

# The unit tests of everything that reads untrusted bytes (pictures, archives, scripts, sounds,
# PNG, and the fuzz targets over seeds and mutations) under AddressSanitizer and UBSan.
ASAN_TESTS := DecodePicture.*:EncodePicture.*:Jpeg.*:Picture*:ArchiveFormat.*:ArchiveLookup.*:$\
  ArchiveNames.*:ArchiveReader.*:ArchiveSetTest.*:ScriptCheck.*:ScriptCompiler.*:CommandTable.*:$\
  ExpressionTest.*:ExpressionRobustness.*:DecodeWady*:DamagedInput.*:DeltaTable.*:EncodeWady.*:$\
  RiffWave.*:PngIo.*:*FuzzReplay.*:FuzzMutation.*:SaveCodec*:SaveHeader.*:SaveSanitize.*
asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOTARU_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS) --target hotaru-unit-tests
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  build-asan/tests/hotaru-unit-tests --gtest_brief=1 --gtest_filter='$(ASAN_TESTS)'

# The mixer and sound unit tests, and the demo played through SDL's audio thread (dummy
# drivers), under ThreadSanitizer: every hand-over between the game and the audio thread.
tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOTARU_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target hotaru-unit-tests hotaru-window-tests
	@build-tsan/tests/hotaru-unit-tests --gtest_brief=1 --gtest_filter='Mixer.*:SoundTest.*'
	@TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/hotaru-window-tests --gtest_brief=1

# The libFuzzer targets (clang), each for FUZZ_SECONDS from the generated seeds; corpora and
# crash files stay in build-fuzz/corpus and build-fuzz/crashes.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DHOTARU_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers hotaru-fuzz-replay
	@build-fuzz/fuzz/hotaru-fuzz-replay --write-seeds build-fuzz/corpus >/dev/null
	@mkdir -p build-fuzz/crashes
	@for t in $$(ls build-fuzz/corpus); do \
	  echo "fuzz-$$t: $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz/fuzz-$$t build-fuzz/corpus/$$t -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=build-fuzz/crashes/$$t- -print_final_stats=1 >build-fuzz/fuzz-$$t.log 2>&1; \
	  status=$$?; grep -E '^(#[0-9]+ +DONE|stat::)' build-fuzz/fuzz-$$t.log; \
	  [ $$status -eq 0 ] || { tail -n 40 build-fuzz/fuzz-$$t.log; exit 1; }; \
	done
