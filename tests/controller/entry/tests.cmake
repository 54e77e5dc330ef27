# The module's entry and the report controller, driven as a host drives them.
xq_add_tests(controller entry XQTR37C reportcounter)
if(TARGET test_controller_entry)
  target_sources(test_controller_entry PRIVATE ${CMAKE_SOURCE_DIR}/tests/optionform/support/OptionFormSupport.cpp)
  xq_add_resources(test_controller_entry DESCRIPTION ${CMAKE_SOURCE_DIR}/tests/optionform/support/XQTTest.dfm)
endif()
