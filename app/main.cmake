# The program: the shell on top of the model, with the simulated keyboard
# linked in for --simulate.
add_executable(VantaCorv ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set_target_properties(VantaCorv PROPERTIES OUTPUT_NAME vantacorv)
target_link_libraries(VantaCorv PRIVATE vantacorv_shell vantacorv_sim)
# The skin library is opened at run time from the program's folder.
if(TARGET VantaCorvRES)
  add_dependencies(VantaCorv VantaCorvRES)
endif()
# The help guide beside the program in the build folder too, as installed.
file(GLOB_RECURSE VANTACORV_HELP_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/help/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/help.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/docs/help ${CMAKE_BINARY_DIR}/bin/help
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/help.stamp
  DEPENDS ${VANTACORV_HELP_FILES}
  COMMENT "Copying the help guide"
  VERBATIM)
add_custom_target(vantacorv_help ALL DEPENDS ${CMAKE_BINARY_DIR}/help.stamp)
