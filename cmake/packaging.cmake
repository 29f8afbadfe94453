# cpack in the build directory makes, of what `cmake --install` puts:
#   Linux:   packages/quelvor_4.4.0_<arch>.deb, installing under /usr
#   Windows: packages/quelvor-4.4.0-win64.zip, one directory quelvor-4.4.0-win64/
#            with README.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt, bin/
#            (quelvorlib.dll, quelvor.exe), lib/, include/ and share/
# (scripts/build.sh package builds and runs it.)
set(CPACK_PACKAGE_NAME quelvor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quelvor developers")
set(CPACK_PACKAGE_CONTACT "The Quelvor developers <maintainers@quelvor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cryptography toolkit with a flat C interface, and its command-line tool")
set(CPACK_PACKAGE_DESCRIPTION
  "Quelvor offers block ciphers (AES, DES, Triple DES, Blowfish) in five modes,\n"
  "AES-GCM, message digests, HMAC, CMAC, PBKDF2, key wrap, a random generator\n"
  "with seed files, hex and Base64, padding, CRC-32, zlib compression and\n"
  "secure wiping as plain C functions, with the quelvor command-line tool.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quelvor-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  # The package's dependencies as dpkg-shlibdeps reads them off the binaries
  # (dpkg-dev), else the plain list of the libraries they link.
  find_program(QUELVOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(QUELVOR_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_LIBDIR})
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, zlib1g")
  endif()
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()

include(CPack)
