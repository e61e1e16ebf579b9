# Shared by the toolchain files of Debian's cross compilers: `triple` names the
# compiler and its libraries, `qemu` the qemu-user program that runs the
# results. The emulator is given to the build, so CTest and the whole-program
# tests start foreign programs through it without any change to the host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(qemu)
  find_program(POLYADD_QEMU NAMES ${qemu}-static ${qemu} REQUIRED)
  # -L: where the shared C library and loader of the target are.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${POLYADD_QEMU} -L /usr/${triple})
endif()
