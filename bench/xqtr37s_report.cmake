# The expense budget report over a million expense lines: the report module's library and SQLite
# (the raw aggregate it is measured against); the fixture schema of the module's tests.
if(TARGET xqtr37report)
  target_link_libraries(bench_xqtr37s_report PRIVATE xqtr37report sqlite3)
  target_include_directories(bench_xqtr37s_report PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
