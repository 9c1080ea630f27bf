# The built-in font tables `english` and `hangul`, generated from the text
# pixel-art designs beside this file. The glob notices a design file that is
# added later (a missing one counts as empty).
set(GAWI_FONT_DIR ${CMAKE_CURRENT_LIST_DIR})
set(GAWI_FONT_OUTPUT ${CMAKE_BINARY_DIR}/generated/han_fonts.cpp)
file(GLOB GAWI_FONT_DESIGNS CONFIGURE_DEPENDS ${GAWI_FONT_DIR}/*.txt)

add_custom_command(
  OUTPUT ${GAWI_FONT_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontgen ${GAWI_FONT_DIR}/english.txt ${GAWI_FONT_DIR}/hangul.txt ${GAWI_FONT_OUTPUT}
  DEPENDS fontgen ${GAWI_FONT_DESIGNS}
  COMMENT "Generating the built-in font tables"
  VERBATIM)
set(GAWI_FONT_SOURCES ${GAWI_FONT_OUTPUT})
