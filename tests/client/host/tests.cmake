# The host shell: company database and lookup definitions, the host application object and its
# windows, SIMPLESQL, the command language, and erp-host run on a copy of the staged installation.
xq_add_tests(client host xqhost)
if(TARGET test_client_host)
  add_dependencies(test_client_host erp-host company-seed stage-data)
  foreach(t CodeWinC portal-standin ReportCounterS Radorudavu XQTR37C stage-company)
    if(TARGET ${t})
      add_dependencies(test_client_host ${t})
    endif()
  endforeach()
endif()
