# The language package benchmark needs the environment library.
if(TARGET qmenv)
  target_link_libraries(bench_lang_apply PRIVATE qmenv)
endif()
