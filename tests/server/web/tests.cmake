# The web report service over loopback HTTP (the platform's libcurl request as the client; archives
# read back with libzip), with reports produced by the report module's job.
pkg_check_modules(XQWEB_TEST_DEPS REQUIRED IMPORTED_TARGET libzip)
xq_add_tests(server web xqwebreport xqtr37report sqlite3 PkgConfig::XQWEB_TEST_DEPS)
