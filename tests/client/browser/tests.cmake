# The browser automation object, loaded through the staged installation's class file.
xq_add_tests(client browser platform)
if(TARGET test_client_browser)
  add_dependencies(test_client_browser WebBrowser stage-data)
endif()
