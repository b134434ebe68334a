# Two commands on a fresh machine: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
# A compiler warning fails the build. A newer compiler may warn where GCC 12 does not: build
# there with `make test NK3D_WERROR=OFF`.
NK3D_WERROR ?= ON
# Test sources whose tests one process runs (cmake/Nk3dHelpers.cmake): starting a test program
# was most of the suites' time. 0 gives each test its own process (`ctest -R <test>` then finds
# one test).
TEST_PROCESS_SOURCES ?= 3
# The libraries' sources compile four to a unit, as the tests' do (cmake/Nk3dHelpers.cmake): on
# two cores a third less compile time. OFF compiles each source alone.
UNITY_LIBS ?= ON
# A display test mostly waits for the virtual X server and the frames it draws: the suites keep
# the cores busy with more test processes than cores (at most 16: a sanitizer process takes up to
# half a gigabyte).
TEST_JOBS ?= $(shell j=$$(( $(JOBS) * 2 + 2 )); echo $$(( j > 16 ? 16 : j )))

# One compiler cache for every checkout of the project on this machine: paths under the source
# root are hashed relative to it, the build folder is not hashed, and the one option that
# names the root itself (the __FILE__ map, which maps every checkout's root to the same
# empty prefix) is left out of the hash. A fresh clone then reuses the objects of the last
# build of the same commit.
export CCACHE_BASEDIR     := $(CURDIR)
export CCACHE_NOHASHDIR   := 1
export CCACHE_IGNOREOPTIONS := -fmacro-prefix-map=*
# Bounded: the disk is shared with the two build folders (about 8 GB together).
export CCACHE_MAXSIZE     ?= 12G
# Precompiled headers (cmake/Nk3dPch.cmake): ccache hashes the header's own bytes, and takes
# the macros and time stamps it holds as they are.
export CCACHE_SLOPPINESS  := pch_defines,time_macros
# Qt's resource compiler writes each file's time into its output; a fresh clone's files are all
# new, so the resource objects would miss the cache. They get the last commit's time instead.
export QT_RCC_SOURCE_DATE_OVERRIDE ?= $(shell git log -1 --format=%ct 2>/dev/null || echo 1)

.PHONY: run test deps disk build build-asan build-fuzz test-main test-asan bench docs-images clean

run: deps build
	./$(BUILD)/app/nk3d $(ARGS)

test: deps disk build build-asan build-fuzz test-main test-asan

deps:
	@scripts/install-deps

# The two builds take about 8 GB; a full disk otherwise shows only as a compiler's write error.
disk:
	@free=$$(df -Pk . | awk 'NR==2 {print int($$4 / 1048576)}'); \
	echo "Free disk space here: $$free GB"; \
	if [ "$$free" -lt 10 ]; then echo "warning: under 10 GB free; the two builds need about 8 GB" >&2; fi

# Configured once, and again when the folder holds another NK3D_WERROR or test split than asked for.
build:
	@grep -qsx 'NK3D_WERROR:BOOL=$(NK3D_WERROR)' $(BUILD)/CMakeCache.txt && \
	  grep -qsx 'NK3D_TEST_PROCESS_SOURCES:STRING=$(TEST_PROCESS_SOURCES)' $(BUILD)/CMakeCache.txt && \
	  grep -qsx 'NK3D_UNITY_LIBS:BOOL=$(UNITY_LIBS)' $(BUILD)/CMakeCache.txt && \
	  [ -f $(BUILD)/build.ninja ] || \
	  cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNK3D_WERROR=$(NK3D_WERROR) \
	    -DNK3D_TEST_PROCESS_SOURCES=$(TEST_PROCESS_SOURCES) -DNK3D_UNITY_LIBS=$(UNITY_LIBS)
	cmake --build $(BUILD) -j $(JOBS)

# The sanitizer build holds the user interface too (an older model-only build is switched over).
build-asan:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DNK3D_WITH_UI=ON -DNK3D_SANITIZE=ON -DNK3D_BENCH=OFF \
	  -DNK3D_WERROR=$(NK3D_WERROR) -DNK3D_TEST_PROCESS_SOURCES=$(TEST_PROCESS_SOURCES) -DNK3D_UNITY_LIBS=$(UNITY_LIBS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The fuzz build of docs/design/build.md, held compiling: clang builds one small entry (the ray
# tracer's keyword text, model only). Skipped where clang or its libFuzzer is not installed.
FUZZ_PROBE := extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }
build-fuzz:
	@if ! command -v clang++ >/dev/null 2>&1 || ! echo '$(FUZZ_PROBE)' | \
	  clang++ -x c++ -fsanitize=fuzzer,address - -o /dev/null >/dev/null 2>&1; then \
	  echo "clang++ with libFuzzer is not installed: the fuzz build is not checked"; \
	else \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DNK3D_WITH_UI=OFF -DNK3D_SANITIZE=ON -DNK3D_BENCH=OFF -DNK3D_FUZZ=ON -DNK3D_PCH=OFF \
	    -DNK3D_UNITY_LIBS=$(UNITY_LIBS) >/dev/null && \
	  cmake --build $(FUZZ_BUILD) --target fuzz_token -j $(JOBS); \
	fi

# Tests that need a display run under a virtual X server with Mesa's software OpenGL. The server
# never resets (-noreset): it would reset whenever its last client left, and a test program
# connecting meanwhile was refused ("could not connect to display"), 11 times in 400 starts.
XVFB_SCREEN := -screen 0 1280x1024x24 -noreset
test-main:
	cd $(BUILD) && xvfb-run -a -s "$(XVFB_SCREEN)" ctest --output-on-failure -j $(TEST_JOBS)

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, leaks checked; the
# display tests under the virtual X server. Leaks of Mesa and D-Bus are not ours; Mesa's software
# driver stays loaded to the end so that its leaks can be told by their library.
MESA_DRIVER ?= $(firstword $(wildcard /usr/lib/*/dri/swrast_dri.so))
test-asan:
	cd $(ASAN_BUILD) && xvfb-run -a -s "$(XVFB_SCREEN)" env \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt:print_suppressions=0 \
	  ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 LD_PRELOAD=$(MESA_DRIVER) \
	  ctest --output-on-failure -j $(TEST_JOBS)

bench: deps build
	@for b in $(BUILD)/bench/*/bench_*; do [ -x $$b ] && $$b; done

# The user guide's pictures, made by walking its tour in the real main window.
docs-images: deps build
	xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" env NK3D_TOUR_IMAGES=$(CURDIR)/docs/images $(BUILD)/tests/tour/test_user_tour

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
