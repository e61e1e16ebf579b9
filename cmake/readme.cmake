# polyadd_readme(TEMPLATE OUTPUT [configure_file options]): configures a
# readme as configure_file(@ONLY) does, its title (the first line) underlined
# with as many '=' as it has characters once expanded: the template's second
# line is @POLYADD_TITLE_RULE@.
function(polyadd_readme template output)
  file(STRINGS ${template} title LIMIT_COUNT 1)
  string(CONFIGURE "${title}" title @ONLY)
  string(LENGTH "${title}" length)
  string(REPEAT "=" ${length} POLYADD_TITLE_RULE)
  configure_file(${template} ${output} @ONLY ${ARGN})
endfunction()
