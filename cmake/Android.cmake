# The Android build (Gradle's externalNativeBuild with the NDK's toolchain, docs/android.md):
# libraries come from TRAMZO_ANDROID_PREFIX, where their own CMake builds installed them for the
# same ABI; the build tools (pkg-config, rsvg-convert, sox) and the fonts come from the host.
set(TRAMZO_ANDROID_PREFIX "" CACHE PATH "Install prefix of the C/C++ libraries built with the NDK")
if(NOT IS_DIRECTORY "${TRAMZO_ANDROID_PREFIX}/lib")
  message(FATAL_ERROR "TRAMZO_ANDROID_PREFIX (${TRAMZO_ANDROID_PREFIX}) holds no libraries: see docs/android.md")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${TRAMZO_ANDROID_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${TRAMZO_ANDROID_PREFIX}/lib/pkgconfig:${TRAMZO_ANDROID_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The tests and the desktop tools do not go on the phone.
set(TRAMZO_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(TRAMZO_BUILD_BENCH OFF CACHE BOOL "" FORCE)
