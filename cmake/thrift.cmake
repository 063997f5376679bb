find_program(THRIFT_COMPILER thrift REQUIRED)

# The records of report/schema/NAME.thrift are included as "report/schema/NAME_types.h".
set(schema_root ${PROJECT_BINARY_DIR}/generated)
set(schema_folder ${schema_root}/report/schema)
file(GLOB schemas CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/report/schema/*.thrift)
file(MAKE_DIRECTORY ${schema_folder})

foreach(schema ${schemas})
  cmake_path(GET schema STEM name)
  set(generated ${schema_folder}/${name}_types.h ${schema_folder}/${name}_types.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${THRIFT_COMPILER} --gen cpp:no_skeleton,moveable_types -out ${schema_folder} ${schema}
    DEPENDS ${schemas}
    COMMENT "Generating the records of ${name}.thrift"
    VERBATIM)
  list(APPEND schema_sources ${generated})
endforeach()

# Generated code is not ours to polish: no warnings in it, and its headers count as the system's.
add_library(sorvan_schema STATIC ${schema_sources})
target_compile_options(sorvan_schema PRIVATE -w)
target_include_directories(sorvan_schema SYSTEM PUBLIC ${schema_root})
target_link_libraries(sorvan_schema PUBLIC PkgConfig::thrift)
