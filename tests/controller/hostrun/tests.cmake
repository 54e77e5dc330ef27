# The module driven by the staged erp-host in a scripted run (a copy of the staged installation):
# condition schemes saved, renamed in place, reopened and deleted through the real report form.
xq_add_tests(controller hostrun platform)
if(TARGET test_controller_hostrun)
  foreach(t erp-host stage-data stage-company ReportCounterS XQTR37C)
    if(TARGET ${t})
      add_dependencies(test_controller_hostrun ${t})
    endif()
  endforeach()
endif()
