# The platform-free host alone (MIRL_PLATFORM_FREE_ONLY): the libraries host/CMakeLists.txt lists
# before its Linux part, built by another platform's compiler, with no tests and no platform
# libraries. `make test` builds it with cmake/mingw-w64.cmake.

# nlohmann/json is header-only. Only its own folder is put on the include path, never the build
# machine's whole /usr/include, whose C library headers would shadow the target's.
find_path(MIRL_NLOHMANN_INCLUDE nlohmann/json.hpp
          PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(mirl_third_party "${CMAKE_BINARY_DIR}/third_party")
file(MAKE_DIRECTORY "${mirl_third_party}")
file(CREATE_LINK "${MIRL_NLOHMANN_INCLUDE}/nlohmann" "${mirl_third_party}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${mirl_third_party}")

add_subdirectory(host)
