# clang and lld-link for a *-windows-msvc target (set by the including file).
# This machine has no Windows SDK and no MSVC runtime: programs built with it
# link nothing but what they name, and CMake's check of the compiler stops
# at a static library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang)
set(CMAKE_LINKER lld-link)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "No SDK libraries" FORCE)
