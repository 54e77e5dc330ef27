# The scheduler: a test report module (class XQTESTS.Class1) the tests install into a throw-away
# installation's S_PKG, and the tests themselves.
add_library(XQTESTS MODULE ${CMAKE_CURRENT_LIST_DIR}/module/TestReportModule.cpp)
set_target_properties(XQTESTS PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/modules")
target_include_directories(XQTESTS PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(XQTESTS PRIVATE platform-base)
xq_add_tests(server scheduler reportcounter qmenv sqlite3)
if(TARGET test_server_scheduler)
  add_dependencies(test_server_scheduler XQTESTS reportcounter-runjob reportcounter-server ReportCounterS)
  target_compile_definitions(test_server_scheduler PRIVATE XQ_TEST_MODULE="$<TARGET_FILE:XQTESTS>")
endif()
