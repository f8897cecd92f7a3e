# Audio: OpenAL Soft for the device, stb_vorbis (libstb) for OGG clips.
pkg_check_modules(MINIMART_AUDIO_OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(MINIMART_AUDIO_STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(minimart_audio PUBLIC PkgConfig::MINIMART_AUDIO_OPENAL PkgConfig::MINIMART_AUDIO_STB)

# The game's own sounds are synthesised at build time by apps/soundsynth into
# this folder of the build tree; the audio system searches it after content/audio/.
set(MINIMART_GENERATED_AUDIO_DIR "${CMAKE_BINARY_DIR}/generated/audio" CACHE INTERNAL "")
target_compile_definitions(minimart_audio PUBLIC MINIMART_GENERATED_AUDIO_DIR="${MINIMART_GENERATED_AUDIO_DIR}")
