# Shell completion of morvane-sealer-cli: bash's, found by the bash-completion
# library under the command's name, and zsh's, in the directory Debian's zsh
# reads for packaged completions.
include(GNUInstallDirs)
install(FILES ${CMAKE_SOURCE_DIR}/dist/completion/morvane-sealer-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME morvane-sealer-cli)
install(FILES ${CMAKE_SOURCE_DIR}/dist/completion/_morvane-sealer-cli
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

if(SEALER_BUILD_TESTS)
  # The scripts' lists against the program's options and methods.
  add_executable(completion_tests ${CMAKE_SOURCE_DIR}/tests/cli/completion_tests.cpp)
  set_target_properties(completion_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(completion_tests PRIVATE sealer_cli GTest::gtest GTest::gtest_main)
  target_compile_definitions(completion_tests PRIVATE
    SEALER_BASH_COMPLETION="${CMAKE_SOURCE_DIR}/dist/completion/morvane-sealer-cli.bash"
    SEALER_ZSH_COMPLETION="${CMAKE_SOURCE_DIR}/dist/completion/_morvane-sealer-cli")
  include(GoogleTest)
  gtest_discover_tests(completion_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS sys)

  # The installed scripts driven in bash and zsh (needs the programs built to
  # install them).
  add_test(NAME completion_install
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/completion_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(completion_install PROPERTIES LABELS sys TIMEOUT 120)
endif()
