# The completion notification dialogs (recipients, portal users, their dialog base), part of
# XQTR37C.so (included by src/controller/CMakeLists.txt).
target_sources(XQTR37C PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QMDialogCF.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortalUser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QmNotify.cpp)
xq_add_resources(XQTR37C DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/QMDialogCF.dfm
                 DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/PortalUser.dfm
                 DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/QmNotify.dfm)
