# kv_add_program_start(name): bin/<name>, which starts the program proper bin/<name>.bin (a target of that
# name) with the end signals held back until its kvui::ProgramEnd is made (ui/programstart.cpp). Static and
# without the sanitizers, so that nothing of its own runs before it holds them.
function(kv_add_program_start name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/ui/programstart.cpp)
  get_target_property(options ${name} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "sanitize")
  set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${options}" LINK_OPTIONS "" AUTOMOC OFF)
  target_link_options(${name} PRIVATE -static)
  add_dependencies(${name} ${name}.bin)
endfunction()
