# Linux on 32-bit x86: Debian's g++-i686-linux-gnu. An x86-64 kernel usually
# runs its programs itself, but one built without 32-bit support (or booted
# with it off) answers "Exec format error": a probe program decides whether
# they go through qemu-user instead. POLYADD_I386_EMULATE=ON forces qemu.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-linux-gnu)
set(qemu "")
if(NOT POLYADD_I386_EMULATE)
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/i386-probe)
  file(WRITE ${probe}.c "int main(void) { return 0; }\n")
  execute_process(COMMAND ${triple}-gcc -static ${probe}.c -o ${probe} RESULT_VARIABLE built
                  OUTPUT_QUIET ERROR_QUIET)
  if(built EQUAL 0)
    execute_process(COMMAND ${probe} RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT built EQUAL 0 OR NOT ran EQUAL 0)
    set(POLYADD_I386_EMULATE ON)
  endif()
endif()
if(POLYADD_I386_EMULATE)
  set(qemu qemu-i386)
  # Debian 12's qemu-i386 hangs a dynamically linked program that starts a
  # thread, as some tests do; linked statically they run.
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
