# The scheduler benchmark needs the server library.
if(TARGET reportcounter)
  target_link_libraries(bench_server_scheduler PRIVATE reportcounter)
endif()
