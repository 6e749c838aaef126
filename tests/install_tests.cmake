# What is installed: the install rules into a fresh prefix, the manual
# page, the bash completion. Needs mandoc, groff, man-db, bash-completion,
# desktop-file-utils and imagemagick.
set(installTests ${CMAKE_CURRENT_SOURCE_DIR}/install)
add_test(NAME install_tree
  COMMAND bash ${installTests}/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
add_test(NAME man_page
  COMMAND bash ${installTests}/man_page_test.sh $<TARGET_FILE:particles> ${CMAKE_BINARY_DIR}/particles.6)
add_test(NAME bash_completion
  COMMAND bash ${installTests}/completion_test.sh $<TARGET_FILE:particles>
          ${PROJECT_SOURCE_DIR}/data/particles.bash-completion)
