# Jobs submitted through the staged erp-host in scripted runs (a copy of the staged installation):
# the Request calls of the transcript are the job requests the option form builds.
xq_add_tests(scheduling hostrun platform)
if(TARGET test_scheduling_hostrun)
  foreach(t erp-host stage-data stage-company ReportCounterS XQTR37C)
    if(TARGET ${t})
      add_dependencies(test_scheduling_hostrun ${t})
    endif()
  endforeach()
endif()
