# The server benchmark needs the server library and SQLite (for its raw-insert floor).
if(TARGET reportcounter)
  target_link_libraries(bench_server_request PRIVATE reportcounter sqlite3)
endif()
