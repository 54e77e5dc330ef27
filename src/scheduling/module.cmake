# The job layer of the option form (timing, periodic schedule, scheme dialog), part of XQTR37C.so
# (included by src/controller/CMakeLists.txt).
target_sources(XQTR37C PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BaseOpt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneConditionCF.cpp)
xq_add_resources(XQTR37C DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/BaseOpt.dfm
                 DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/GeneConditionCF.dfm)
