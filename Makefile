# make test       install what is missing, configure, build, run every test
# make test-asan  the same with AddressSanitizer + UndefinedBehaviorSanitizer
# make test-tsan  ThreadSanitizer build of the tests labelled "threads"
# make run        the same set-up, then start the application (ARGS="--audio null" ...)
# make bench      optimised build, then every benchmark
# make fuzz       clang libFuzzer build of tests/fuzz, each target run FUZZ_SECONDS
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60

.PHONY: deps test run test-asan test-tsan bench fuzz clean
ARGS ?=

deps:
	@bash scripts/install-deps

test: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

run: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target orbeldj
	build/app/orbeldj $(ARGS)

test-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORBEL_SANITIZE=address $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  bash scripts/ctest-sanitized build-asan -j $(JOBS)

# TSan's shadow mapping needs the address space layout that setarch -R gives on
# kernels with high mmap randomisation.
test-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBEL_SANITIZE=thread $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  setarch $$(uname -m) -R ctest --test-dir build-tsan -L threads --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBEL_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	@set -e; for b in $$(ls build-bench/bench/ 2>/dev/null | grep '^bench_' ); do \
	  if [ -x build-bench/bench/$$b ] && [ -f build-bench/bench/$$b ]; then echo "== $$b"; build-bench/bench/$$b; fi; done

# New inputs a run finds stay in build-fuzz/corpus/<target>; crashes go to
# build-fuzz/artifacts/<target>/ and fail the rule.
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DORBEL_FUZZ=ON -DORBEL_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	@set -e; targets="$$(cat build-fuzz/tests/fuzz/targets.txt)"; \
	cmake --build build-fuzz -j $(JOBS) --target orbel_fuzz_seeds $$(for t in $$targets; do echo fuzz_$$t; done); \
	failed=""; for t in $$targets; do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/artifacts/$$t; \
	  echo "== fuzz_$$t ($(FUZZ_SECONDS) s)"; \
	  if build-fuzz/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=25 -rss_limit_mb=2560 \
	      -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/$$t/ \
	      build-fuzz/corpus/$$t build-fuzz/tests/fuzz/seeds/$$t 2>build-fuzz/artifacts/$$t/log.txt; then \
	    grep -E '^stat::(number_of_executed_units|new_units_added)' build-fuzz/artifacts/$$t/log.txt || true; \
	  else \
	    grep -E -A12 '^==[0-9]+==ERROR|^SUMMARY|Test unit written' build-fuzz/artifacts/$$t/log.txt | head -40; \
	    failed="$$failed $$t"; \
	  fi; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: failures in:$$failed (inputs in build-fuzz/artifacts/)"; exit 1; fi

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz
