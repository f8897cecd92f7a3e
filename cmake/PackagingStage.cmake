# Read by cpack before it installs into its staging folder: that install keeps the
# executable's debug information, which CPack then splits into the dbgsym package.
set(ENV{MINIMART_PACKAGE_STAGING} 1)
