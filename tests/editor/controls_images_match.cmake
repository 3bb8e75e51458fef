# Runs the control image generator and checks each image it makes against the committed one
# byte for byte (the folder also holds the images of other generators).
#   -DGENERATOR=<exe> -DEXPECTED=<folder> -DWORK=<scratch dir>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${GENERATOR}" "${WORK}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed: ${rc}")
endif()
file(GLOB made RELATIVE "${WORK}" "${WORK}/*")
if(NOT made)
  message(FATAL_ERROR "the generator made no images")
endif()
foreach(name ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}" "${EXPECTED}/${name}" RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${EXPECTED}/${name} is missing or differs from what the generator makes")
  endif()
endforeach()
