# The Debian package that scripts/package builds: CPack's DEB generator over the
# install rules (apps/minimart/CMakeLists.txt). The executable's debug information
# goes into a dbgsym package beside it (minimart-dbgsym_VERSION_ARCH.ddeb), split off
# by build id as Debian's own packages are; the libraries it needs are worked out by
# dpkg-shlibdeps from the executable itself.
set(MINIMART_PACKAGE_MAINTAINER "Minimart developers <maintainers@minimart.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME minimart)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Minimart developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person supermarket game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Run a small supermarket in first person: order boxes of products, carry\n"
    "them through the store, stock the shelf units, set the prices, open the\n"
    "doors and serve the customers at the cashier desk, by cash with change or\n"
    "by card on a keypad. Deliveries and happy customers raise the shop level,\n"
    "which unlocks new products, shelf units and a longer order queue.\n"
    ".\n"
    "Plays with keyboard and mouse, a gamepad or a touch screen. Needs OpenGL 3.3.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MINIMART_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The one thing the executable reads that no library link tells dpkg-shlibdeps of: the
# fonts of the interface (platform/ui/Font.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack's staging install keeps the debug information for the dbgsym package to take
# (see the install rules); the environment is how its install step hears of it.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackagingStage.cmake")
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/package")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package-stage")

# The changelog names the version it ships; keep the two together.
file(STRINGS "${CMAKE_SOURCE_DIR}/apps/minimart/debian/changelog" _minimart_changelog_head LIMIT_COUNT 1)
if(NOT _minimart_changelog_head MATCHES "^minimart \\(${PROJECT_VERSION}\\) ")
  message(WARNING "apps/minimart/debian/changelog does not start with version ${PROJECT_VERSION}: "
                  "add an entry for it before packaging")
endif()

include(CPack)
