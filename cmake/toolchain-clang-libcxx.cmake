# This machine's clang with LLVM's C++ library (libc++, libc++abi) instead of
# GCC's: the program and its tests must not lean on what one library happens
# to do. GoogleTest has to be built with the same library.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
