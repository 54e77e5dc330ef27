# The job layer of the option form: timing and submission, the periodic schedule, the scheme dialog.
# The application server runs in process (libreportcounter) behind a recording proxy.
xq_add_tests(scheduling baseopt XQTR37C reportcounter)
