# Jobs submitted through the staged erp-host in scripted runs (a copy of the staged installation):
# the Request calls of the transcript are the job requests the option form builds; a queued job
# runs in erp-host's own server and the finished report is shown at its web report address.
xq_add_tests(scheduling hostrun platform)
if(TARGET test_scheduling_hostrun)
  foreach(t erp-host stage-data stage-company ReportCounterS XQTR37C XQTR37S reportcounter-runjob company-seed
          webreport-server)
    if(TARGET ${t})
      add_dependencies(test_scheduling_hostrun ${t})
    endif()
  endforeach()
endif()
