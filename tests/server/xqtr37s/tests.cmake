# The expense budget report's server module: figures on a small fixture company, options from a
# job request the server accepts, the module through its export, outputs found by report number.
xq_add_tests(server xqtr37s xqtr37report reportcounter sqlite3 ${CMAKE_DL_LIBS})
if(TARGET test_server_xqtr37s)
  add_dependencies(test_server_xqtr37s XQTR37S)
endif()
if(TARGET test_server_xqtr37s AND TARGET stage-company)
  add_dependencies(test_server_xqtr37s stage-company)  # the sample company the last test reads
endif()
