# Extra build rules of the desktop program: pictures embedded into the binary,
# and install rules for a menu entry.

# --- Pictures -------------------------------------------------------------
# Every PNG in res/ becomes a byte array in SealerPictures.inc (build tree),
# named after the file ("menu-exit.png" -> kPicture_menu_exit). The PNGs are
# drawn by res/make_pictures.py and committed (the README's screenshots live in
# doc/screenshots and are not embedded).
file(GLOB SEALER_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*.png)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SEALER_PICTURES})
set(_inc "// Generated from res/*.png by src/app/app.cmake. Do not edit.\n")
set(_table "")
foreach(png ${SEALER_PICTURES})
  get_filename_component(stem ${png} NAME_WE)
  string(MAKE_C_IDENTIFIER "${stem}" ident)
  file(READ ${png} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR bytes "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" body "${body}")
  string(APPEND _inc "static const unsigned char kPicture_${ident}[${bytes}] = {\n${body}\n};\n")
  string(APPEND _table "    {\"${stem}\", kPicture_${ident}, sizeof kPicture_${ident}},\n")
endforeach()
string(APPEND _inc "static const EmbeddedPicture kPictures[] = {\n${_table}};\n")
set(_inc_path ${CMAKE_CURRENT_BINARY_DIR}/SealerPictures.inc)
if(EXISTS ${_inc_path})
  file(READ ${_inc_path} _old)
else()
  set(_old "")
endif()
if(NOT _old STREQUAL _inc)
  file(WRITE ${_inc_path} "${_inc}")
endif()

# --- Install --------------------------------------------------------------
# The program reads the translation file and the help page from its own
# directory, so the program and the data files share one directory:
# <prefix>/lib/morvane-sealer. <prefix>/bin/morvane-sealer is a symbolic link
# to it. The marker file per-user-config beside the installed program makes it
# keep config.ini per user ($XDG_CONFIG_HOME/morvane-sealer, seeded from the
# shipped one), since the program directory is not the user's to write; the
# build tree has no marker and keeps config.ini beside the program.
include(GNUInstallDirs)
set(SEALER_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/morvane-sealer)
install(PROGRAMS $<TARGET_FILE:morvane-sealer> DESTINATION ${SEALER_INSTALL_PROGRAM_DIR})
file(GLOB SEALER_INSTALL_DATA ${CMAKE_SOURCE_DIR}/data/*)
install(FILES ${SEALER_INSTALL_DATA} ${SEALER_HELP_PAGES} DESTINATION ${SEALER_INSTALL_PROGRAM_DIR})
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/per-user-config "")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/per-user-config
  DESTINATION ${SEALER_INSTALL_PROGRAM_DIR})
install(CODE "
  set(_dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_dest}\")
  file(CREATE_LINK \"../${SEALER_INSTALL_PROGRAM_DIR}/morvane-sealer\" \"\${_dest}/morvane-sealer\" SYMBOLIC)
  message(STATUS \"Installing: \${_dest}/morvane-sealer -> ../${SEALER_INSTALL_PROGRAM_DIR}/morvane-sealer\")
")
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/res/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME morvane-sealer.png)
endforeach()
# The menu entry is written with its actions' texts from the catalogue and
# installed by cmake/DesktopIntegration.cmake.
# The container type (.enc files, recognised by their first bytes too), so
# that file managers offer the program for them; the desktop's caches are
# refreshed when the tools are there and the install is not staged.
install(FILES ${CMAKE_SOURCE_DIR}/res/morvane-sealer-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME morvane-sealer.xml)
install(CODE "
  set(_share \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  find_program(_update_mime update-mime-database)
  find_program(_update_desktop update-desktop-database)
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND _update_mime)
    execute_process(COMMAND \${_update_mime} \"\${_share}/mime\")
  endif()
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND _update_desktop)
    execute_process(COMMAND \${_update_desktop} \"\${_share}/applications\")
  endif()
")
