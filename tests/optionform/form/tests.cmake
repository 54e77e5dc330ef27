# The base option form through a small test form of program XQT, the real in-process server and a
# test host object (support/).
xq_add_tests(optionform form XQTR37C reportcounter)
if(TARGET test_optionform_form)
  target_sources(test_optionform_form PRIVATE ${CMAKE_SOURCE_DIR}/tests/optionform/support/OptionFormSupport.cpp)
  xq_add_resources(test_optionform_form DESCRIPTION ${CMAKE_SOURCE_DIR}/tests/optionform/support/XQTTest.dfm)
endif()
