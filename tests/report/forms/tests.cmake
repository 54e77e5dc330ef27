# The report forms (report option form, web report, the expense budget report's form, the wait
# window) on the job layer's fixture: the real in-process server behind a recording proxy, a test
# host, test classes for the queue manager and the code tree, the staged browser object.
xq_add_tests(report forms XQTR37C reportcounter)
if(TARGET test_report_forms)
  add_dependencies(test_report_forms WebBrowser stage-data)
endif()
