# Physics (Bullet), navigation (Recast/Detour) and animation for the engine layer.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
find_package(Threads REQUIRED)
# The libraries' own headers are not held to our warning flags.
target_include_directories(minimart_platform SYSTEM PUBLIC ${BULLET_INCLUDE_DIRS} ${RECAST_INCLUDE_DIR})
target_link_libraries(minimart_platform PUBLIC PkgConfig::BULLET ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB}
                      Threads::Threads)
