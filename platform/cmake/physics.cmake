# Physics: Bullet for bodies, colliders and ray casts.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# The library's own headers are not held to our warning flags.
target_include_directories(minimart_physics SYSTEM PUBLIC ${BULLET_INCLUDE_DIRS})
target_link_libraries(minimart_physics PUBLIC PkgConfig::BULLET)
