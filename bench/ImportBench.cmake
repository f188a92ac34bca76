# bench_import (bench/ImportBench.cpp): the import and export of accounts, timed through their
# procedures. Natively beside SQLite (bench/CMakeLists.txt includes this file); the Windows builds
# make it too, without SQLite, to run under Wine, and only when it is asked for by name
# (scripts/bench.sh import-wine).
add_executable(bench_import ${PROJECT_SOURCE_DIR}/bench/ImportBench.cpp)
orvalis_target(bench_import)
target_link_libraries(bench_import PRIVATE orvalis runtime)
foreach(lib Tamsel Dorvik)
  if(TARGET ${lib})
    target_link_libraries(bench_import PRIVATE ${lib})
  endif()
endforeach()
if(ORVALIS_BENCH)
  find_package(SQLite3 REQUIRED)
  target_link_libraries(bench_import PRIVATE SQLite::SQLite3)
  target_compile_definitions(bench_import PRIVATE ORVALIS_BENCH_SQLITE=1)
else()
  set_target_properties(bench_import PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
