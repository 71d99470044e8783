# The Debian package: `cmake --build build --target package` (or `cpack` in the
# build directory) writes morvane-sealer_<version>-<revision>_<arch>.deb.
#
# The package installs under /usr what `cmake --install` installs under any
# prefix: the programs and their data in /usr/lib/morvane-sealer (the libdir
# chosen at configure time; the links in /usr/bin are relative, so a
# multiarch libdir works as well), the menu entry, the container type, the
# icons, the file managers' actions, the manual pages and shell completion.
# Only the package adds /usr/share/doc/morvane-sealer/{copyright,
# changelog.Debian.gz} and the lintian overrides (the "debian" component,
# left out of a plain `cmake --install`).
#
# The desktop's caches (MIME types, menu entries, icons) are brought up to date
# by the triggers of shared-mime-info, desktop-file-utils and the icon theme on
# the target machine, so the package has no maintainer scripts.

include(GNUInstallDirs)
set(SEALER_DEB_NAME morvane-sealer)
set(SEALER_DEB_MAINTAINER "Qelvonbox <packages@qelvonbox.example>")

# The Debian revision comes from the newest entry of packaging/changelog; that
# entry must be of the project's version.
set(_changelog ${CMAKE_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_changelog})
file(STRINGS ${_changelog} _top LIMIT_COUNT 1)
if(_top MATCHES "^${SEALER_DEB_NAME} \\(([^-)]+)-([^)]+)\\)")
  set(_changelog_version ${CMAKE_MATCH_1})
  set(SEALER_DEB_REVISION ${CMAKE_MATCH_2})
else()
  set(_changelog_version "")
  set(SEALER_DEB_REVISION 1)
endif()
if(NOT _changelog_version STREQUAL PROJECT_VERSION)
  message(WARNING "packaging/changelog: the newest entry is of version '${_changelog_version}', "
                  "the project is ${PROJECT_VERSION}; add an entry for ${PROJECT_VERSION}-1.")
endif()

# Debian wants the changelog compressed at the highest level, without a name or
# time stamp in the gzip header (so the package is reproducible).
find_program(SEALER_GZIP gzip)
set(_deb_doc ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_deb_doc})
if(SEALER_GZIP)
  execute_process(COMMAND ${SEALER_GZIP} -9nc ${_changelog}
    OUTPUT_FILE ${_deb_doc}/changelog.Debian.gz RESULT_VARIABLE _gzip_result)
  if(NOT _gzip_result EQUAL 0)
    message(WARNING "gzip failed on packaging/changelog: the package will lack its changelog")
  endif()
else()
  message(WARNING "gzip not found: the package will lack its changelog")
endif()

set(_deb_docdir ${CMAKE_INSTALL_DATADIR}/doc/${SEALER_DEB_NAME})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${_deb_doc}/changelog.Debian.gz
  DESTINATION ${_deb_docdir} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${SEALER_DEB_NAME}
  COMPONENT debian EXCLUDE_FROM_ALL)

# The home page, as the program's About box gives it (config.ini: the line
# after "Homepage").
file(STRINGS ${CMAKE_SOURCE_DIR}/data/config.ini _config_lines)
list(FIND _config_lines "Homepage" _homepage_index)
list(LENGTH _config_lines _config_count)
math(EXPR _homepage_index "${_homepage_index} + 1")
if(_homepage_index GREATER 0 AND _homepage_index LESS _config_count)
  list(GET _config_lines ${_homepage_index} CPACK_DEBIAN_PACKAGE_HOMEPAGE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SEALER_DEB_NAME})
set(CPACK_PACKAGE_VENDOR Qelvonbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SEALER_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SEALER_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SEALER_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt and decrypt whole files with a password")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Morvane Sealer encrypts files into .enc containers beside them and decrypts
them again, from its window or from the command line. Its recommended method,
Sealed, derives the key from the password with Argon2id and encrypts with
XChaCha20-Poly1305, so that a wrong password or a damaged container is always
recognised; six older methods are kept so that every container ever written
still opens.

Every new file is written beside the one it replaces, read back from the
storage device and checked before it takes its name; a decrypted container goes
to the trash instead of being deleted.

The package holds the desktop program (morvane-sealer), the command-line tool
(morvane-sealer-cli), the menu entry, the container file type and the actions
of the file managers.")

# The libraries come from the programs themselves (dpkg-shlibdeps): wxWidgets
# 3.2, xxHash and the C++ runtime. libsodium and Crypto++ are linked in from
# their static libraries where installed (see CMakeLists.txt) and then need no
# package; a build against their shared libraries gets them as dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window opens the help page and the home page with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

# cpack stages the files with DESTDIR, so the install rules leave the desktop's
# caches alone (they refresh them only for a direct install) and the package
# ships no mime.cache or mimeinfo.cache of its own.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Every program stripped (packaging/strip-programs.cmake).
set(CPACK_SEALER_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/strip-programs.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Everything a plain install installs, and the package's own documents.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")

# A source archive holds neither build trees nor the repository.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/fuzz-build[^/]*/")

include(CPack)

# The package's test builds it with cpack and checks it as a user gets it
# (needs dpkg-deb and lintian: scripts/install-deps.sh).
if(SEALER_BUILD_TESTS AND SEALER_BUILD_GUI)
  add_test(NAME package
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package PROPERTIES LABELS sys)
endif()
