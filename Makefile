# The two set-up commands of the README. Both install what is missing first.
# JOBS: how many compiler jobs run at once (default: every core this process may use).
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build configure program setup bench clean package install-check

# Only the program: the window opens as soon as it links. It does not train the simulation's
# profile (cmake/pgo.cmake; worth nothing in the window, whose frame is mostly drawing): it uses
# the profile the last other build made, if any. Every other target trains it first.
PGO_TRAIN ?= ON
run: PGO_TRAIN = OFF
run: program
	./$(BUILD_DIR)/vovazudor

# A window test drives the real-time program through X: on a loaded machine it may miss
# its moment once, and gets one more run. A real fault fails both runs alike.
test: build
	scripts/run_tests.sh $(BUILD_DIR) $(JOBS) --repeat until-pass:2

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vovabench
	./$(BUILD_DIR)/vovabench

configure: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVOVAZUDOR_PGO_TRAIN=$(PGO_TRAIN)

# The program and the files an install ships with it (icons, man page), so
# `cmake --install` works after `make run` too.
program: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vovazudor dist_files

# Everything: the program, every test, benchmark and fuzz corpus runner.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A .deb of what the package ships (CPack): the program, its icons, man page and docs.
package: program
	cd $(BUILD_DIR) && cpack -G DEB

# An install into a temporary prefix that runs the installed program.
install-check: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target install-check

setup:
	scripts/setup.sh

clean:
	rm -rf $(BUILD_DIR)

# --- Sanitizers, fuzzing and the soak (clang; not part of `make test`) ---
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
# Leak checking on; one-off allocations of the system libraries are suppressed by library.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: test-sanitize build-sanitize fuzz soak

build-sanitize: setup
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DVOVAZUDOR_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

# Under the sanitizers the program runs several times slower; a window test gets one more
# run here too. A sanitizer report is not timing: it fails both runs alike.
test-sanitize: build-sanitize
	$(SANITIZE_ENV) scripts/run_tests.sh $(SANITIZE_DIR) $(JOBS) --repeat until-pass:2

# libFuzzer on each target for FUZZ_SECONDS, starting from the kept corpus;
# new inputs collect in $(FUZZ_DIR)/corpus/, failures in $(FUZZ_DIR)/artifacts/.
FUZZ_SECONDS ?= 180
# An input that takes longer than this is kept as a failure: a load that grows too fast.
FUZZ_TIMEOUT ?= 10
FUZZ_TARGETS = script_parser ini_text world recording packet

fuzz: setup
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DVOVAZUDOR_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	mkdir -p $(FUZZ_DIR)/artifacts
	for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_DIR)/corpus/$$t && \
		$(SANITIZE_ENV) $(FUZZ_DIR)/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-max_len=1024 -len_control=0 -timeout=$(FUZZ_TIMEOUT) \
			-artifact_prefix=$(FUZZ_DIR)/artifacts/$$t- $(FUZZ_DIR)/corpus/$$t tests/corpus/$$t || exit 1; \
	done

# One million updates of a seeded random input mix, in the Release build.
SOAK_UPDATES ?= 1000000
SOAK_SEED ?= 1

soak: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vovasoak
	./$(BUILD_DIR)/vovasoak $(SOAK_UPDATES) $(SOAK_SEED)
