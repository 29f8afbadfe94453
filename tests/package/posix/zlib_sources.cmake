# scripts/build.sh zlib-sources: the private source list through which the
# Windows build fetches zlib's source package carries every URI and suite of
# apt's sources, in both of their forms, so that a zlib1g-dev from the
# updates or security suite is found. Included by the tests, this file adds
# the test; run with -P, it is the test.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME setup.zlib_sources COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DWORK=${PROJECT_BINARY_DIR}/zlib-sources-test -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(setup.zlib_sources PROPERTIES LABELS package)
  return()
endif()

set(etc ${WORK}/etc-apt)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${etc}/sources.list [=[
# the classic file
deb http://deb.debian.org/debian bookworm main contrib
deb [arch=amd64 signed-by=/usr/share/keyrings/one.gpg] http://security.debian.org/debian-security bookworm-security main # a comment
deb [ arch=amd64 ] http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian bookworm main contrib
#deb http://old.example/debian buster main
]=])
file(WRITE ${etc}/sources.list.d/extra.list "deb http://mirror.example/debian bookworm main\n")
file(WRITE ${etc}/sources.list.d/debian.sources [=[
Types: deb deb-src
# two URIs and two suites: four sources
URIs: http://a.example/debian http://b.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBF...
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
Enabled: no
URIs: http://off.example/debian
Suites: bookworm
Components: main

Types: deb-src
URIs: http://src-only.example/debian
Suites: bookworm
Components: main
]=])
# Turned off by a name that is neither .list nor .sources.
file(WRITE ${etc}/sources.list.d/old.list.disabled "deb http://disabled.example/debian bookworm main\n")

execute_process(COMMAND ${CMAKE_COMMAND} -E env QUELVOR_APT_ETC=${etc} ${SOURCE_DIR}/scripts/build.sh zlib-sources
  OUTPUT_VARIABLE got ERROR_VARIABLE err RESULT_VARIABLE rc)
set(want [=[
deb-src http://deb.debian.org/debian bookworm main contrib
deb-src [signed-by=/usr/share/keyrings/one.gpg] http://security.debian.org/debian-security bookworm-security main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://mirror.example/debian bookworm main
deb-src http://a.example/debian bookworm main
deb-src http://a.example/debian bookworm-updates main
deb-src http://b.example/debian bookworm main
deb-src http://b.example/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
deb-src http://src-only.example/debian bookworm main
]=])
if(NOT rc EQUAL 0 OR NOT got STREQUAL want)
  message(FATAL_ERROR "build.sh zlib-sources: status ${rc}\n${err}\n--- got:\n${got}--- expected:\n${want}")
endif()
