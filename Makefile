# The two set-up commands of the README. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build setup bench clean package install-check

run: build
	./$(BUILD_DIR)/vovazudor

test: build
	scripts/run_tests.sh $(BUILD_DIR) $(JOBS)

bench: build
	./$(BUILD_DIR)/vovabench

build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A .deb of the build (CPack), and an install into a temporary prefix that runs the installed program.
package: build
	cmake --build $(BUILD_DIR) --target package

install-check: build
	cmake --build $(BUILD_DIR) --target install-check

setup:
	scripts/setup.sh

clean:
	rm -rf $(BUILD_DIR)
