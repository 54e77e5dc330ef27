# The completion notification dialogs (recipients, portal users, their dialog base) with a small
# owner form, the real web service library and the portal stand-in on the loopback interface.
xq_add_tests(scheduling notify XQTR37C xqportal)
if(TARGET test_scheduling_notify)
  add_dependencies(test_scheduling_notify CallWebService Radorudavu)
endif()
