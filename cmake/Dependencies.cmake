# Third-party libraries, all from Debian packages (scripts/install-deps). Each becomes an imported
# target so folders link them by name: Veldrin::icu, Veldrin::plist, Veldrin::cairo ...
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(CURL REQUIRED)
# Abseil's open-addressing hash tables, for the maps that grow to hundreds of thousands of keys.
find_package(absl REQUIRED)
# The sprite scene's physics.
find_package(box2d REQUIRED)

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(Veldrin::icu ALIAS PkgConfig::ICU)
add_library(Veldrin::plist ALIAS PkgConfig::PLIST)
add_library(Veldrin::cairo ALIAS PkgConfig::CAIRO)
add_library(Veldrin::pango ALIAS PkgConfig::PANGO)
add_library(Veldrin::sdl2 ALIAS PkgConfig::SDL2)
add_library(Veldrin::httplib ALIAS PkgConfig::HTTPLIB)

add_library(veldrin_gif INTERFACE)
target_link_libraries(veldrin_gif INTERFACE gif)
add_library(Veldrin::gif ALIAS veldrin_gif)

add_library(veldrin_nova INTERFACE)
target_link_libraries(veldrin_nova INTERFACE nova)
add_library(Veldrin::nova ALIAS veldrin_nova)

if(VELDRIN_TESTS)
  find_package(GTest REQUIRED)
endif()
