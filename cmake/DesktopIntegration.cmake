# The window program's place on the desktop: its menu entry with the Encrypt
# and Decrypt actions, the file managers' context-menu actions (KDE's service
# menus, Nemo's actions) and the software centres' metadata.
#
# The files in res/ and dist/ are templates. The build writes them into
# <build>/desktop/ with the texts of the catalogue data/MorvaneSealertrl.ini,
# so that every word a user sees in a menu comes from the catalogue, in every
# language it has:
#   KEY=@TEXT_01250@        becomes KEY=<English text> followed by one
#                           KEY[ll]=<text> line per other language;
#   <tag>@TEXT_01162@</tag> becomes <tag>...</tag> followed by one
#                           <tag xml:lang="ll">...</tag> per other language
#                           (a summary drops its closing full stop);
#   @PROJECT_VERSION@       becomes the project's version.
#
# The same file runs as a script (cmake -P) to write one template:
#   -DSEALER_TEMPLATE=... -DSEALER_CATALOGUE=... -DSEALER_OUTPUT=... -DSEALER_VERSION=...

# Catalogue section -> the locale keys its texts are written under; English,
# without one, is the plain key. The Brazilian section also serves Portugal
# (config.ini sends [2070] to it), so it is written as pt too.
set(SEALER_DESKTOP_LOCALES "1033=" "1031=de" "1036=fr" "3082=es" "1040=it" "1046=pt_BR,pt"
                           "1043=nl" "1045=pl")

# The text of record NUMBER in the section SECTION of the catalogue CONTENT
# (read with a leading newline), or a fatal error naming what is missing.
function(sealer_catalogue_text content section number out)
  string(FIND "${content}" "\n[${section}]\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "The catalogue has no section [${section}].")
  endif()
  string(SUBSTRING "${content}" ${start} -1 body)
  string(FIND "${body}" "\n[EOL]" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "The catalogue's section [${section}] has no [EOL] line.")
  endif()
  string(SUBSTRING "${body}" 0 ${end} body)
  string(APPEND body "\n")
  if(NOT body MATCHES "\n${number}[^\n]([^\n]*)\n")
    message(FATAL_ERROR "The catalogue's section [${section}] has no text ${number}.")
  endif()
  set(text "${CMAKE_MATCH_1}")
  if(text STREQUAL "")
    message(FATAL_ERROR "Text ${number} of the catalogue's section [${section}] is empty.")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# TEXT written as the value of a desktop-entry (key file) line.
function(sealer_key_file_value text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REGEX REPLACE "^ " "\\\\s" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# TEXT written as XML character data.
function(sealer_xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes OUTPUT from TEMPLATE, the texts taken from CATALOGUE.
function(sealer_write_desktop_file template catalogue output version)
  file(READ "${catalogue}" catalogue_content)
  string(REPLACE "\r\n" "\n" catalogue_content "\n${catalogue_content}")
  # Every section of the catalogue must have its locale keys here: a new
  # language is then written into the menus, or the build says what is missing.
  string(REGEX MATCHALL "\n\\[[0-9]+\\]\n" tags "${catalogue_content}")
  foreach(tag IN LISTS tags)
    string(REGEX REPLACE "[^0-9]" "" section "${tag}")
    set(known FALSE)
    foreach(entry IN LISTS SEALER_DESKTOP_LOCALES)
      if(entry MATCHES "^${section}=")
        set(known TRUE)
      endif()
    endforeach()
    if(NOT known)
      message(FATAL_ERROR "The catalogue's section [${section}] has no locale in "
                          "SEALER_DESKTOP_LOCALES (cmake/DesktopIntegration.cmake).")
    endif()
  endforeach()

  file(READ "${template}" content)
  set(content "\n${content}")
  string(REPLACE "@PROJECT_VERSION@" "${version}" content "${content}")

  # Key file lines: KEY=@TEXT_NNNNN@
  while(content MATCHES "\n([A-Za-z0-9-]+)=@TEXT_([0-9][0-9][0-9][0-9][0-9])@")
    set(placeholder "${CMAKE_MATCH_0}")
    set(key "${CMAKE_MATCH_1}")
    set(number "${CMAKE_MATCH_2}")
    set(lines "")
    foreach(entry IN LISTS SEALER_DESKTOP_LOCALES)
      string(REGEX MATCH "^([0-9]+)=(.*)$" _ "${entry}")
      set(section "${CMAKE_MATCH_1}")
      string(REPLACE "," ";" locales "${CMAKE_MATCH_2}")
      sealer_catalogue_text("${catalogue_content}" ${section} ${number} text)
      sealer_key_file_value("${text}" value)
      if(locales STREQUAL "")
        string(APPEND lines "\n${key}=${value}")
      else()
        foreach(locale IN LISTS locales)
          string(APPEND lines "\n${key}[${locale}]=${value}")
        endforeach()
      endif()
    endforeach()
    string(REPLACE "${placeholder}" "${lines}" content "${content}")
  endwhile()

  # XML lines: <tag>@TEXT_NNNNN@</tag>
  while(content MATCHES "\n( *)<([a-z_]+)>@TEXT_([0-9][0-9][0-9][0-9][0-9])@</[a-z_]+>")
    set(placeholder "${CMAKE_MATCH_0}")
    set(indent "${CMAKE_MATCH_1}")
    set(tag "${CMAKE_MATCH_2}")
    set(number "${CMAKE_MATCH_3}")
    set(lines "")
    foreach(entry IN LISTS SEALER_DESKTOP_LOCALES)
      string(REGEX MATCH "^([0-9]+)=(.*)$" _ "${entry}")
      set(section "${CMAKE_MATCH_1}")
      string(REPLACE "," ";" locales "${CMAKE_MATCH_2}")
      sealer_catalogue_text("${catalogue_content}" ${section} ${number} text)
      if(tag STREQUAL "summary")
        string(REGEX REPLACE "\\.$" "" text "${text}")
      endif()
      sealer_xml_text("${text}" value)
      if(locales STREQUAL "")
        string(APPEND lines "\n${indent}<${tag}>${value}</${tag}>")
      else()
        foreach(locale IN LISTS locales)
          string(APPEND lines "\n${indent}<${tag} xml:lang=\"${locale}\">${value}</${tag}>")
        endforeach()
      endif()
    endforeach()
    string(REPLACE "${placeholder}" "${lines}" content "${content}")
  endwhile()

  if(content MATCHES "@TEXT_[^@\n]*@")
    message(FATAL_ERROR "${template}: a placeholder is left: ${CMAKE_MATCH_0}")
  endif()
  string(SUBSTRING "${content}" 1 -1 content)
  file(WRITE "${output}" "${content}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  sealer_write_desktop_file("${SEALER_TEMPLATE}" "${SEALER_CATALOGUE}" "${SEALER_OUTPUT}"
                            "${SEALER_VERSION}")
  return()
endif()

# Every action runs the window program, so nothing of this without it.
if(NOT SEALER_BUILD_GUI)
  return()
endif()

include(GNUInstallDirs)
set(SEALER_DESKTOP_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(SEALER_DESKTOP_CATALOGUE ${CMAKE_SOURCE_DIR}/data/MorvaneSealertrl.ini)
set(SEALER_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)

# template (relative to the source tree) -> written file (relative to SEALER_DESKTOP_DIR)
set(SEALER_DESKTOP_TEMPLATES
    "res/morvane-sealer.desktop=applications/morvane-sealer.desktop"
    "dist/kio/morvane-sealer.desktop=kio/servicemenus/morvane-sealer.desktop"
    "dist/kio/morvane-sealer-decrypt.desktop=kio/servicemenus/morvane-sealer-decrypt.desktop"
    "dist/nemo/morvane-sealer-encrypt.nemo_action=nemo/actions/morvane-sealer-encrypt.nemo_action"
    "dist/nemo/morvane-sealer-decrypt.nemo_action=nemo/actions/morvane-sealer-decrypt.nemo_action"
    "dist/metainfo/io.qelvonbox.MorvaneSealer.metainfo.xml=metainfo/io.qelvonbox.MorvaneSealer.metainfo.xml"
)
set(SEALER_DESKTOP_OUTPUTS)
foreach(pair IN LISTS SEALER_DESKTOP_TEMPLATES)
  string(REGEX MATCH "^([^=]+)=(.+)$" _ "${pair}")
  set(template ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
  set(output ${SEALER_DESKTOP_DIR}/${CMAKE_MATCH_2})
  get_filename_component(output_dir ${output} DIRECTORY)
  get_filename_component(output_name ${output} NAME)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${CMAKE_COMMAND} -DSEALER_TEMPLATE=${template} -DSEALER_CATALOGUE=${SEALER_DESKTOP_CATALOGUE}
            -DSEALER_OUTPUT=${output} -DSEALER_VERSION=${PROJECT_VERSION} -P ${SEALER_DESKTOP_SCRIPT}
    DEPENDS ${template} ${SEALER_DESKTOP_CATALOGUE} ${SEALER_DESKTOP_SCRIPT}
    COMMENT "Writing ${output_name} with the catalogue's texts")
  list(APPEND SEALER_DESKTOP_OUTPUTS ${output})
endforeach()
add_custom_target(sealer_desktop_files ALL DEPENDS ${SEALER_DESKTOP_OUTPUTS})

# --- Install --------------------------------------------------------------
install(FILES ${SEALER_DESKTOP_DIR}/applications/morvane-sealer.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SEALER_DESKTOP_DIR}/kio/servicemenus/morvane-sealer.desktop
              ${SEALER_DESKTOP_DIR}/kio/servicemenus/morvane-sealer-decrypt.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus)
install(FILES ${SEALER_DESKTOP_DIR}/nemo/actions/morvane-sealer-encrypt.nemo_action
              ${SEALER_DESKTOP_DIR}/nemo/actions/morvane-sealer-decrypt.nemo_action
  DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
install(FILES ${SEALER_DESKTOP_DIR}/metainfo/io.qelvonbox.MorvaneSealer.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# KDE (Frameworks 5.85 and later) runs a service menu from the user's own data
# directory ($XDG_DATA_HOME, by default ~/.local/share) only when the file is
# executable; from the system's directories it runs them as they are. So the
# service menus are made executable when the install lands in the user's data
# directory (cmake --install build --prefix ~/.local) and stay plain files
# elsewhere, as packages want them (an executable file that is neither a
# program nor a script is a packaging fault). The desktop's list of programs
# for each type is refreshed, as for the container type, when the install is
# not staged.
install(CODE "
  set(_share \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  set(_user_share \"\$ENV{XDG_DATA_HOME}\")
  if(_user_share STREQUAL \"\")
    set(_user_share \"\$ENV{HOME}/.local/share\")
  endif()
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND EXISTS \"\${_user_share}\" AND EXISTS \"\${_share}\")
    file(REAL_PATH \"\${_share}\" _share_real)
    file(REAL_PATH \"\${_user_share}\" _user_share_real)
    if(_share_real STREQUAL _user_share_real)
      foreach(_menu morvane-sealer.desktop morvane-sealer-decrypt.desktop)
        file(CHMOD \"\${_share}/kio/servicemenus/\${_menu}\"
             PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
      endforeach()
      message(STATUS \"Marked executable (KDE runs a user's service menus only so): \${_share}/kio/servicemenus/*.desktop\")
    endif()
  endif()
  find_program(_update_desktop update-desktop-database)
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND _update_desktop)
    execute_process(COMMAND \${_update_desktop} \"\${_share}/applications\")
  endif()
")

# --- Test -----------------------------------------------------------------
if(SEALER_BUILD_TESTS)
  add_test(NAME desktop_actions
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/desktop_actions_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop_actions PROPERTIES LABELS sys)
endif()
