# What the checks of the program's built objects share (the check_*.cmake
# scripts include it).

# Fails unless every variable named is given (-D<name>=...).
function(vt_check_given)
  foreach(var ${ARGN})
    if(NOT ${var})
      message(FATAL_ERROR "${var} is not given")
    endif()
  endforeach()
endfunction()

# vt_read_with(<out> <tool> <file> <option>...): what the tool (nm, objdump)
# writes about the file, with the options before it; fails when the tool
# cannot read the file.
function(vt_read_with out tool file)
  execute_process(COMMAND ${tool} ${ARGN} ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tool} could not read ${file}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
