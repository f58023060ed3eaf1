# The two commands of the README, and the steps they are made of.
#   make test   install what is missing, build every preset and the release
#               files, run every test
#   make demo   install what is missing, build, run the sample host under Wine
# make test prints a line per step and keeps each step's output in
# build/logs/; VERBOSE=1 shows all of it as it runs.
JOBS ?= $(shell nproc)
# The builds run make inside make: no line for every folder entered.
MAKEFLAGS += --no-print-directory
NATIVE_PRESETS := native native-asan native-tsan native-fuzz
WINDOWS_PRESETS := windows-x64 windows-x86
PRESETS := $(NATIVE_PRESETS) $(WINDOWS_PRESETS)

.PHONY: all deps build test demo package test-package bench fuzz $(addprefix build-,$(PRESETS)) $(addprefix test-,$(PRESETS)) clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps $(addprefix build-,$(PRESETS))

$(addprefix build-,$(PRESETS)): build-%:
	cmake --preset $* >/dev/null
	cmake --build --preset $* -j $(JOBS)

test: deps
	@bash scripts/run-tests.sh $(PRESETS) package

$(addprefix test-,$(PRESETS)): test-%: deps
	@bash scripts/run-tests.sh $*

demo: deps
	@bash scripts/demo.sh

package: deps
	@bash scripts/package.sh

test-package: deps
	@bash scripts/run-tests.sh package

bench: deps
	@bash scripts/bench.sh

fuzz: deps
	@bash scripts/fuzz.sh

clean:
	rm -rf build
