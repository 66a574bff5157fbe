# The two commands of the quick start, and a few more.
.PHONY: all build run test clean

all: build

build/CMakeCache.txt:
	cmake --preset default

build: build/CMakeCache.txt
	cmake --build --preset default

run: build
	./build/textan

test: build
	ctest --preset default

clean:
	rm -rf build
