# The report floor, part of XQTR37C.so (included by src/controller/CMakeLists.txt): the report
# option form, the wait window and the expense budget report's own form.
target_sources(XQTR37C PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RunningWinCF.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseRpt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XQTR37CF.cpp)
xq_add_resources(XQTR37C
  DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/RunningWinCF.dfm
  DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/BaseRpt.dfm
  DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/XQTR37CF.dfm)
