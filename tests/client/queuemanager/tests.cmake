# The queue manager, created by class name from a class file that names the built library.
xq_add_tests(client queuemanager platform xqreportfiles)
if(TARGET test_client_queuemanager)
  add_dependencies(test_client_queuemanager QueueManagerC)
  target_compile_definitions(test_client_queuemanager PRIVATE QUEUEMANAGER_PATH="$<TARGET_FILE:QueueManagerC>")
endif()
