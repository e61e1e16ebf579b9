# Shortcuts over CMake: `make run` builds the program alone and starts it,
# `make test` builds everything and runs every test, and ends with each test
# that did not run and why. Both configure the build
# directory on first use; flags in CMAKE_FLAGS reach it whenever they are given,
# and CTEST_FLAGS reach the test run (`make test CTEST_FLAGS=-V`).
# They build with as many compilers at once, and run as many tests at once,
# as the machine has cores (a compiler or a browser takes a few hundred MB):
# JOBS=1 on a small machine.
BUILD ?= build
CMAKE_FLAGS ?=
CTEST_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test web web-zip clean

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
	@cmake --build "$(BUILD)" --parallel $(JOBS)

run:
	$(call configure)
	@cmake --build "$(BUILD)" --parallel $(JOBS) --target polyadd
	@"$(abspath $(BUILD))/polyadd"

test:
	$(call configure,-DPOLYADD_TESTS=ON)
	@cmake --build "$(BUILD)" --parallel $(JOBS)
	@{ ctest --test-dir "$(BUILD)" --output-on-failure --no-tests=error --parallel $(JOBS) $(CTEST_FLAGS); \
	  echo $$? >"$(BUILD)/ctest.status"; } | tee "$(BUILD)/ctest.out"
	@bash cmake/notrun "$(BUILD)/ctest.out" "$(BUILD)" | sed 's/^/not run: /'
	@exit "$$(cat "$(BUILD)/ctest.status")"

# The program in a web page: builds the site with emscripten (the web preset)
# and serves it on this machine only; `make web-zip` packs it for a host.
# Without emscripten, one line says what to install, not CMake's error about
# the preset's toolchain file.
WEB_PORT ?= 8000
need_emscripten = $(if $(shell command -v em++ 2>/dev/null),,$(error make $@ needs emscripten: \
  install it (Debian: apt-get install emscripten)))
web:
	$(need_emscripten)
	@cmake --preset web >/dev/null
	@cmake --build --preset web --parallel $(JOBS)
	@echo "Open http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	@cd build-web/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

web-zip:
	$(need_emscripten)
	@cmake --preset web >/dev/null
	@cmake --build --preset web --parallel $(JOBS) --target web-zip

clean:
	rm -rf "$(BUILD)"
