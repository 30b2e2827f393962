# CPack's DEB generator gives a package with a shared object in a folder of /usr/lib (our
# host.so in /usr/lib/tamorelo) postinst and postrm scripts that run ldconfig. Our
# libraries are private, found through RUNPATH and never through ld.so's cache, so the
# calls do nothing but make lintian warn (maintscript-calls-ldconfig). This post-build step
# repacks the .deb without them; it removes a script only when ldconfig is all it runs.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  set(dropped "")
  foreach(script postinst postrm)
    set(f "${tree}/DEBIAN/${script}")
    if(EXISTS "${f}")
      file(STRINGS "${f}" lines)
      list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|[ \t]*|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|[ \t]*ldconfig|fi)$")
      if(lines STREQUAL "")
        file(REMOVE "${f}")
        list(APPEND dropped ${script})
      endif()
    endif()
  endforeach()
  if(dropped)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${tree}" "${deb}"
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    message(STATUS "${deb}: without the ldconfig-only ${dropped}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
