# Tindral: `make run` starts the app, `make test` runs every test headless.
BUILD_DIR ?= build
# Jobs: the cores this process may use (nproc honours taskset), and no more at once than the
# memory allows: a compile takes up to about 1.5 GB, a test program up to about 1 GB.
MEM_MB := $(shell awk '/^MemAvailable:/ { print int($$2 / 1024) }' /proc/meminfo)
CORES := $(shell nproc)
fewest = $(shell a=$(1); b=$(2); [ $$b -lt $$a ] && a=$$b; [ $$a -lt 1 ] && a=1; echo $$a)
JOBS ?= $(call fewest,$(CORES),$(shell echo $$(( $(MEM_MB) / 1500 ))))
ifeq ($(origin JOBS),command line)
TEST_JOBS ?= $(JOBS)
endif
TEST_JOBS ?= $(call fewest,$(CORES),$(shell echo $$(( $(MEM_MB) / 1000 ))))

.PHONY: all deps build run test check-asan bench snapshot clean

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
# test that fails is run once more, and fails the run only if it fails again; the run ends
# with the crash reports of any test that crashed, passed again or not, and a line naming the
# tests that passed only on their second run (tools/run-tests.sh).
test: build
	XDG_RUNTIME_DIR=$$(mktemp -d) dbus-run-session -- \
		xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
		tools/run-tests.sh $(BUILD_DIR) $(TEST_JOBS)

# The same suite in a second build folder under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, Clang): any fault the sanitizers find, in a test program or in a process it
# started, fails the run and is printed at its end. The sanitizers' options
# and the checks left out of code inside the system's libraries are in tools/sanitizers/.
ASAN_DIR ?= build-asan
SANITIZE = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined \
	-fsanitize-ignorelist=$(CURDIR)/tools/sanitizers/ignorelist.txt
check-asan: deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
		-DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" \
		-DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE)"
	cmake --build $(ASAN_DIR) -j $(JOBS)
	XDG_RUNTIME_DIR=$$(mktemp -d) dbus-run-session -- \
		xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
		tools/sanitizers/run.sh tools/run-tests.sh $(ASAN_DIR) $(TEST_JOBS)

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
		-DTINDRAL_BUILD_TESTS=OFF -DTINDRAL_FUZZ=ON -DTINDRAL_UNITY_BUILD=OFF -DTINDRAL_PRECOMPILED_HEADERS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target tindral_fuzz_targets
	fuzz/run.sh $(FUZZ_DIR)/bin/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD_DIR)

# The Debian package: $(BUILD_DIR)/tindral_<version>_amd64.deb, installing into /usr
# (tools/check-package.sh checks it).
.PHONY: package
package: build
	cmake --build $(BUILD_DIR) --target package
