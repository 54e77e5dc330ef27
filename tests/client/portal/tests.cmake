# The portal stand-in's answers and its users file (the HTTP side is exercised by the download and
# notification tests).
xq_add_tests(client portal xqportal)
