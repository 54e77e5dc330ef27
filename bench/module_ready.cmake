# The module's start-up benchmark drives XQTR37C through GetController with the in-process server.
if(TARGET XQTR37C AND TARGET reportcounter)
  target_link_libraries(bench_module_ready PRIVATE XQTR37C reportcounter)
  target_include_directories(bench_module_ready PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(bench_module_ready PRIVATE XQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
