# make test       install what is missing, configure, build, run every test
# make test-asan  the same with AddressSanitizer + UndefinedBehaviorSanitizer
# make test-tsan  ThreadSanitizer build of the tests labelled "threads"
# make bench      optimised build, then every benchmark
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps test test-asan test-tsan bench clean

deps:
	@bash scripts/install-deps

test: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORBEL_SANITIZE=address $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# TSan's shadow mapping needs the address space layout that setarch -R gives on
# kernels with high mmap randomisation.
test-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBEL_SANITIZE=thread $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  setarch $$(uname -m) -R ctest --test-dir build-tsan -L threads --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBEL_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	@set -e; for b in $$(ls build-bench/bench/ 2>/dev/null | grep '^bench_' ); do \
	  if [ -x build-bench/bench/$$b ] && [ -f build-bench/bench/$$b ]; then echo "== $$b"; build-bench/bench/$$b; fi; done

clean:
	rm -rf build build-asan build-tsan build-bench
