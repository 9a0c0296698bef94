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

# ONNX Runtime: the distribution's package where there is one, otherwise the
# pinned copy that scripts/setup puts under .deps.
set(TESSIVAR_ONNXRUNTIME_ROOT "${CMAKE_SOURCE_DIR}/.deps/onnxruntime-1.23.2"
    CACHE PATH "Folder with include/onnxruntime and lib/libonnxruntime.so")
find_path(ONNXRUNTIME_INCLUDE_DIR onnxruntime_cxx_api.h
          HINTS ${TESSIVAR_ONNXRUNTIME_ROOT}/include/onnxruntime /usr/include/onnxruntime
          NO_DEFAULT_PATH)
find_library(ONNXRUNTIME_LIBRARY onnxruntime
             HINTS ${TESSIVAR_ONNXRUNTIME_ROOT}/lib NO_DEFAULT_PATH)
if(NOT ONNXRUNTIME_LIBRARY)
  find_library(ONNXRUNTIME_LIBRARY onnxruntime)
endif()
if(NOT ONNXRUNTIME_INCLUDE_DIR OR NOT ONNXRUNTIME_LIBRARY)
  message(FATAL_ERROR "ONNX Runtime not found: run scripts/setup")
endif()
add_library(onnxruntime::onnxruntime SHARED IMPORTED)
set_target_properties(onnxruntime::onnxruntime PROPERTIES
  IMPORTED_LOCATION ${ONNXRUNTIME_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${ONNXRUNTIME_INCLUDE_DIR})
get_filename_component(ONNXRUNTIME_LIBRARY_DIR ${ONNXRUNTIME_LIBRARY} DIRECTORY)
set(CMAKE_BUILD_RPATH ${ONNXRUNTIME_LIBRARY_DIR})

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
