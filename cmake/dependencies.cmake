find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(libevent REQUIRED IMPORTED_TARGET libevent_core>=2.1 libevent_extra libevent_pthreads)
pkg_check_modules(libcrypto REQUIRED IMPORTED_TARGET libcrypto>=3)
pkg_check_modules(cjson REQUIRED IMPORTED_TARGET libcjson)
pkg_check_modules(zip REQUIRED IMPORTED_TARGET zlib minizip)
pkg_check_modules(thrift REQUIRED IMPORTED_TARGET thrift)

add_library(sorvan_dependencies INTERFACE)
target_link_libraries(sorvan_dependencies INTERFACE
  PkgConfig::libevent PkgConfig::libcrypto PkgConfig::cjson PkgConfig::zip PkgConfig::thrift
  Threads::Threads ${CMAKE_DL_LIBS})
