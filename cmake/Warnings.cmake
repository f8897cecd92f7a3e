# Shared compile settings for every Minimart target.
function(minimart_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(MINIMART_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(MINIMART_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MINIMART_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(MINIMART_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets link the fuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Links a static library whole, so components that register themselves
# from static initialisers are not dropped by the linker. An INTERFACE library (the
# minimart_platform umbrella) is linked as it is: it names its members whole itself.
function(minimart_link_whole target)
  foreach(lib ${ARGN})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} PRIVATE ${lib})
    else()
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endif()
  endforeach()
endfunction()
