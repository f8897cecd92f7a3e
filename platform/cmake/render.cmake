# Rendering: OpenGL through libepoxy, stb for PNG files (and, in the UI, fonts); the
# window layer opens the window and reads input with SDL2, and loads the window's icon
# with libstb's own stb_image (the renderer keeps a private copy of its own).
pkg_check_modules(MINIMART_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MINIMART_EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_path(MINIMART_STB_INCLUDE stb/stb_truetype.h REQUIRED)
target_link_libraries(minimart_render PUBLIC PkgConfig::MINIMART_EPOXY)
target_include_directories(minimart_render PRIVATE ${MINIMART_STB_INCLUDE})
target_include_directories(minimart_ui PRIVATE ${MINIMART_STB_INCLUDE})
pkg_check_modules(MINIMART_WINDOW_STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(minimart_window PUBLIC PkgConfig::MINIMART_SDL2 PkgConfig::MINIMART_EPOXY
                      PkgConfig::MINIMART_WINDOW_STB)
