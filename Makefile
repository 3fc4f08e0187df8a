# The two set-up commands of the README. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build setup bench clean

run: build
	./$(BUILD_DIR)/vovazudor

test: build
	scripts/run_tests.sh $(BUILD_DIR) $(JOBS)

bench: build
	./$(BUILD_DIR)/vovabench

build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

setup:
	scripts/setup.sh

clean:
	rm -rf $(BUILD_DIR)
