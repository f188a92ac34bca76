# Helpers shared by every CMakeLists of the tree.

# Warnings for our own code (never for third-party sources such as GoogleTest).
set(ORVALIS_WARNINGS -Wall -Wextra -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ORVALIS_WARNINGS -Wshadow=local)
endif()
if(ORVALIS_WERROR)
  list(APPEND ORVALIS_WARNINGS -Werror)
endif()

if(ORVALIS_SANITIZE AND NOT ORVALIS_WINDOWS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ORVALIS_WINDOWS)
  # Windows 7 API level: the W APIs, CNG, per-monitor DPI where present (checked at run time).
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # Self-contained modules: no mingw runtime DLL beside the program.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# orvalis_sources(<out-var> <dir>...): every .cpp under the folders, recursively, with the
# folders of the other platform left out (win32/ only in Windows builds, posix/ only natively).
function(orvalis_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f IN LISTS found)
      if(ORVALIS_WINDOWS AND f MATCHES "/posix/")
        continue()
      endif()
      if(NOT ORVALIS_WINDOWS AND f MATCHES "/win32/")
        continue()
      endif()
      list(APPEND result ${f})
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(orvalis_target target)
  target_compile_options(${target} PRIVATE ${ORVALIS_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()
