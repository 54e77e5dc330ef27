# The base option form through a small test form of program XQT, the real in-process server and a
# test host object (support/).
xq_add_tests(optionform form XQTR37C reportcounter)
if(TARGET test_optionform_form)
  target_sources(test_optionform_form PRIVATE ${CMAKE_SOURCE_DIR}/tests/optionform/support/OptionFormSupport.cpp)
  xq_add_resources(test_optionform_form DESCRIPTION ${CMAKE_SOURCE_DIR}/tests/optionform/support/XQTTest.dfm)
  # A server module for RunServerModule, built outside the installation (the test names its folder).
  add_library(xqtest_server_module MODULE ${CMAKE_SOURCE_DIR}/tests/optionform/support/svrmodule/XQTR37S.cpp)
  target_include_directories(xqtest_server_module PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(xqtest_server_module PRIVATE platform)
  set_target_properties(xqtest_server_module PROPERTIES PREFIX "" OUTPUT_NAME XQTR37S
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/svrmodule")
  add_dependencies(test_optionform_form xqtest_server_module)
  # The conversion tests use the staged conversion library.
  if(TARGET Radorudavu)
    add_dependencies(test_optionform_form Radorudavu)
  endif()
  target_compile_definitions(test_optionform_form PRIVATE XQ_SVR_MODULE="${CMAKE_BINARY_DIR}/tests/svrmodule/XQTR37S.so")
endif()
