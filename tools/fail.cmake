# Fails with MESSAGE: the stand-in of a check that cannot run here
# (cmake -DMESSAGE=... -P fail.cmake).
message(FATAL_ERROR "${MESSAGE}")
