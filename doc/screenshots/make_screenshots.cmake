# Runs every key script (*.keys) beside this file with gawi on the headless
# machine and puts each of its snapshots into OUT: enlarged to 960 x 720 with
# ImageMagick when CONVERT is given, as made (320 x 200) otherwise.
#
#   cmake -DGAWI=<gawi> -DWORK=<scratch dir> -DOUT=<dir> [-DCONVERT=<convert>]
#         -P make_screenshots.cmake
#
# The scripts share one fresh directory, WORK, in which gawi starts: it holds
# two subdirectories and a copy of the start-up picture under a long name,
# for the file chooser to list beside the pieces that the scripts save.
cmake_minimum_required(VERSION 3.25)

foreach(var GAWI WORK OUT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "make_screenshots.cmake: -D${var}=... is missing")
  endif()
endforeach()
if(DEFINED CONVERT AND NOT "${CONVERT}" STREQUAL "" AND NOT CONVERT)
  message(FATAL_ERROR "the screenshots need ImageMagick's convert (Debian package imagemagick)")
endif()

get_filename_component(home ${GAWI} DIRECTORY)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/photos ${WORK}/pieces ${OUT})
file(COPY_FILE ${home}/art.pcx "${WORK}/Sunset over the lake.pcx")

file(GLOB scripts ${CMAKE_CURRENT_LIST_DIR}/*.keys)
list(SORT scripts)
foreach(script ${scripts})
  get_filename_component(name ${script} NAME)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=GAWI_TONE_LOG --unset=GAWI_SCALE --unset=GAWI_AUDIO
            GAWI_BACKEND=headless GAWI_SCRIPT=${script} ${GAWI}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: gawi ended with status ${status}")
  endif()

  file(STRINGS ${script} snapshots REGEX "^[ \t]*snapshot[ \t]")
  foreach(line ${snapshots})
    string(REGEX REPLACE "^[ \t]*snapshot[ \t]+([^ \t#]+).*$" "\\1" picture "${line}")
    if(NOT EXISTS ${WORK}/${picture})
      message(FATAL_ERROR "${name}: no snapshot ${picture}")
    endif()
    if(CONVERT)
      # Nearest neighbour keeps the pixels sharp; -strip leaves out the dates,
      # so that an unchanged picture gives an unchanged file.
      execute_process(
        COMMAND ${CONVERT} ${WORK}/${picture} -filter point -resize 960x720! -strip ${OUT}/${picture}
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${picture}: convert ended with status ${status}")
      endif()
    else()
      file(COPY_FILE ${WORK}/${picture} ${OUT}/${picture})
    endif()
    message(STATUS "${name}: ${picture}")
  endforeach()
endforeach()
