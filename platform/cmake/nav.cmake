# Navigation: Recast builds the walkable mesh, Detour finds paths and walks the agents.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
# The library's own headers are not held to our warning flags.
target_include_directories(minimart_nav SYSTEM PUBLIC ${RECAST_INCLUDE_DIR})
target_link_libraries(minimart_nav PUBLIC ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})
