# The README's screenshots, made again on request:
#
#   cmake --build build --target screenshots
#
# runs the key scripts of this folder with the real gawi on the headless
# machine and writes each snapshot, enlarged to 960 x 720 (3x, in the 4:3
# shape of a VGA screen), to doc/img. Not part of the normal build: the
# pictures are committed, and only change when the program's looks do.
find_program(GAWI_CONVERT NAMES convert DOC "ImageMagick's convert, for the screenshots")

add_custom_target(screenshots
  COMMAND ${CMAKE_COMMAND}
          -DGAWI=$<TARGET_FILE:gawi>
          -DWORK=${CMAKE_BINARY_DIR}/screenshots
          -DOUT=${CMAKE_SOURCE_DIR}/doc/img
          -DCONVERT=${GAWI_CONVERT}
          -P ${CMAKE_CURRENT_LIST_DIR}/make_screenshots.cmake
  COMMENT "Making the README's screenshots in doc/img"
  VERBATIM)
add_dependencies(screenshots gawi)
