# The base option form, part of XQTR37C.so (included by src/controller/CMakeLists.txt).
target_sources(XQTR37C PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BaseGene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseGeneU.cpp)
xq_add_resources(XQTR37C DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/BaseGene.dfm)
