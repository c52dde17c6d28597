# quillbay_layer(NAME [DEPENDS lib...]): the folder that calls it becomes the
# static library NAME, built from the folder's own .cpp files (not those of its
# subfolders). Includes are spelled from src/ ("host/File.h") or, for the test
# doubles, from the project root ("testing/FakeClock.h").
function(quillbay_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "DEPENDS")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${layer_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${layer_DEPENDS})
  endif()
endfunction()
