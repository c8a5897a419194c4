# Read by ctest before any test runs, whichever way ctest is started (a preset or not): what
# is set here every test inherits. No test reaches the network: the shipped modules' upgrade
# check stays off unless a test turns it on for a child process of its own.
set(ENV{SOLVARAVOCODER_UPGRADE_CHECK} "off")
