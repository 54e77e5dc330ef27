# The web report service over loopback HTTP (the platform's libcurl request as the client; archives
# read back with libzip), with reports produced by the report module's job, and the client's
# new-file download (the staged download library) against the published module files; the program
# webreport-server; a queued job run by the staged daemon and shown by its web service.
pkg_check_modules(XQWEB_TEST_DEPS REQUIRED IMPORTED_TARGET libzip)
xq_add_tests(server web xqwebreport xqtr37report qmenv sqlite3 PkgConfig::XQWEB_TEST_DEPS)
if(TARGET test_server_web)
  add_dependencies(test_server_web webreport-server reportcounter-server reportcounter-runjob XQTR37S)
  if(TARGET DURozoDevu)
    add_dependencies(test_server_web DURozoDevu)
  endif()
endif()
