# Finds the libraries Tessivar builds on. scripts/setup installs them all.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)

# OpenBLAS, single-threaded: the products of the diarizer's clustering.
find_path(OPENBLAS_INCLUDE_DIR cblas.h
          HINTS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-serial NO_DEFAULT_PATH)
find_library(OPENBLAS_LIBRARY openblas
             HINTS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-serial NO_DEFAULT_PATH)
if(NOT OPENBLAS_INCLUDE_DIR OR NOT OPENBLAS_LIBRARY)
  message(FATAL_ERROR "OpenBLAS (serial) not found: run scripts/setup")
endif()
add_library(OpenBLAS::serial UNKNOWN IMPORTED)
set_target_properties(OpenBLAS::serial PROPERTIES
  IMPORTED_LOCATION ${OPENBLAS_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${OPENBLAS_INCLUDE_DIR})

pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)

# ONNX Runtime: the pinned copy that scripts/setup puts under .deps (the
# version is the one it pins), otherwise the distribution's package. Nothing
# found is kept in the cache, so a build folder follows a new pin.
set(TESSIVAR_ONNXRUNTIME_VERSION 1.32.0)
set(TESSIVAR_ONNXRUNTIME_DIR "" CACHE PATH
    "Folder with include/onnxruntime and lib/libonnxruntime.so (empty: the pinned copy under .deps)")
set(onnxruntime_root "${TESSIVAR_ONNXRUNTIME_DIR}")
if(NOT onnxruntime_root)
  set(onnxruntime_root "${CMAKE_SOURCE_DIR}/.deps/onnxruntime-${TESSIVAR_ONNXRUNTIME_VERSION}")
endif()
find_path(onnxruntime_include_dir onnxruntime_cxx_api.h
          HINTS ${onnxruntime_root}/include/onnxruntime /usr/include/onnxruntime
          NO_DEFAULT_PATH NO_CACHE)
find_library(onnxruntime_library onnxruntime HINTS ${onnxruntime_root}/lib NO_CACHE)
if(NOT onnxruntime_include_dir OR NOT onnxruntime_library)
  message(FATAL_ERROR "ONNX Runtime not found: run scripts/setup")
endif()
add_library(onnxruntime::onnxruntime SHARED IMPORTED)
set_target_properties(onnxruntime::onnxruntime PROPERTIES
  IMPORTED_LOCATION ${onnxruntime_library}
  INTERFACE_INCLUDE_DIRECTORIES ${onnxruntime_include_dir})
get_filename_component(onnxruntime_library_dir ${onnxruntime_library} DIRECTORY)
set(CMAKE_BUILD_RPATH ${onnxruntime_library_dir})

if(TESSIVAR_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
endif()

# Python with the onnx package, for generating stand-in networks in tests.
set(TESSIVAR_TEST_PYTHON "$ENV{HOME}/.cache/tessivar/test-venv/bin/python3" CACHE FILEPATH
    "Python interpreter of the test tools made by scripts/setup")
set(TESSIVAR_TEST_FIXTURES "$ENV{HOME}/.cache/tessivar/fixtures" CACHE PATH
    "Published files that scripts/setup fetches for the tests")
if(DEFINED ENV{XDG_CACHE_HOME})
  set(TESSIVAR_TEST_PYTHON "$ENV{XDG_CACHE_HOME}/tessivar/test-venv/bin/python3" CACHE FILEPATH "" FORCE)
  set(TESSIVAR_TEST_FIXTURES "$ENV{XDG_CACHE_HOME}/tessivar/fixtures" CACHE PATH "" FORCE)
endif()

# The desktop side: Qt 6 with QCoro for coroutines on the event loop, and the
# Linux services behind the platform layer.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg DBus Network Test)
find_package(QCoro6 REQUIRED COMPONENTS Core DBus Network)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-xtest xcb-ewmh xcb-xkb xkbcommon xkbcommon-x11)
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
