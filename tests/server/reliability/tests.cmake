# The daemon under SIGKILL and clients leaving mid-call.
xq_add_tests(server reliability platform reportcounter sqlite3)
if(TARGET test_server_reliability)
  add_dependencies(test_server_reliability reportcounter-server)
endif()
