# Shortcuts over CMake: `make run` builds the program alone and starts it,
# `make test` builds everything and runs every test. Both configure the build
# directory on first use; flags in CMAKE_FLAGS reach it whenever they are given.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all build run test clean

all: build

# Configures once, and again whenever flags are given, so that they reach a
# tree configured earlier.
define configure
	@if [ ! -f "$(BUILD)/CMakeCache.txt" ] || [ -n "$(strip $(CMAKE_FLAGS) $(1))" ]; then \
	  cmake -S . -B "$(BUILD)" $(CMAKE_FLAGS) $(1); \
	fi
endef

build:
	$(call configure)
	@cmake --build "$(BUILD)" --parallel

run:
	$(call configure)
	@cmake --build "$(BUILD)" --parallel --target polyadd
	@"$(abspath $(BUILD))/polyadd"

test:
	$(call configure,-DPOLYADD_TESTS=ON)
	@cmake --build "$(BUILD)" --parallel
	@ctest --test-dir "$(BUILD)" --output-on-failure

clean:
	rm -rf "$(BUILD)"
