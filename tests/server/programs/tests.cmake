# The server's programs run as an operator runs them.
xq_add_tests(server programs platform)
if(TARGET test_server_programs)
  add_dependencies(test_server_programs reportcounter-server reportcounter-cli)
  if(TARGET webreport-server)
    add_dependencies(test_server_programs webreport-server)
  endif()
endif()
