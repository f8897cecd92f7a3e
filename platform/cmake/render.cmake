# The window, rendering, UI and input layer: SDL2 for the window and input,
# OpenGL through libepoxy, stb for fonts and PNG files.
pkg_check_modules(MINIMART_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MINIMART_EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_path(MINIMART_STB_INCLUDE stb/stb_truetype.h REQUIRED)
target_link_libraries(minimart_platform PUBLIC PkgConfig::MINIMART_SDL2 PkgConfig::MINIMART_EPOXY)
target_include_directories(minimart_platform PRIVATE ${MINIMART_STB_INCLUDE})
