# Tindral: `make run` starts the app, `make test` runs every test headless.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench snapshot clean

all: build

deps:
	@tools/ensure-deps.sh

# One build folder for the app, the tests and the benchmarks: optimised, with line tables
# only (quicker to compile and link than full debug information, still good back traces).
build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/Tindral

# The tests run under a private D-Bus session bus and a virtual X server: the checks on real
# X11 windows first, one after another on an X server of their own, then all the others. A
# test that fails is run once more, and fails the run only if it fails again; each run ends
# with the crash reports of any test that crashed, passed again or not.
test: build
	XDG_RUNTIME_DIR=$$(mktemp -d) dbus-run-session -- \
		xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
		ctest --test-dir $(BUILD_DIR) --output-on-failure -R '^X11\.' --timeout 120 --repeat until-pass:2 \
		|| { tools/crash-reports.sh $(BUILD_DIR); exit 1; }
	@tools/crash-reports.sh $(BUILD_DIR)
	XDG_RUNTIME_DIR=$$(mktemp -d) dbus-run-session -- \
		xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
		ctest --test-dir $(BUILD_DIR) --output-on-failure -E '^X11\.' -j $(JOBS) --timeout 120 --repeat until-pass:2 \
		|| { tools/crash-reports.sh $(BUILD_DIR); exit 1; }
	@tools/crash-reports.sh $(BUILD_DIR)

bench: build
	bench/idle.sh $(BUILD_DIR)/bin/Tindral
	bench/startup.sh $(BUILD_DIR)/bin/Tindral

# Fuzz targets (fuzz/): built with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, then each run for FUZZ_SECONDS, as many at once as FUZZ_JOBS.
.PHONY: fuzz
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(shell nproc)
FUZZ_SANITIZE = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
		-DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $(FUZZ_SANITIZE)" \
		-DTINDRAL_BUILD_TESTS=OFF -DTINDRAL_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target tindral_fuzz_targets
	fuzz/run.sh $(FUZZ_DIR)/bin/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD_DIR)
