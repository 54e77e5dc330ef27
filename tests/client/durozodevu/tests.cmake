# The download library (loaded from stage/ext by its .dll name) and the update routines over it,
# against a loopback web server; archives are made with libzip.
pkg_check_modules(DUROZODEVU_TEST_DEPS REQUIRED IMPORTED_TARGET libzip)
xq_add_tests(client durozodevu qmenv platform xqportal PkgConfig::DUROZODEVU_TEST_DEPS)
if(TARGET test_client_durozodevu)
  add_dependencies(test_client_durozodevu DURozoDevu)
endif()
