# Install layout, install rules and the Debian package.
#
# `cmake --install BUILD --prefix P` lays the app out as
#   P/bin/tamorelo              the binary
#   P/lib/tamorelo/             the app folder, as build/app/ is: host.so, assets/*.so,
#                               common/*.so and the runtime libraries in lib/
#   P/share/tamorelo/           data: the app descriptor and the music (common/), reached from
#                               the app folder through relative links
#   P/share/applications, P/share/icons/hicolor, P/share/man/man6, P/share/metainfo
#   P/share/doc/tamorelo        the copyright and the changelog
# Every path is relative to the prefix and every RUNPATH starts at $ORIGIN, so the installed
# tree runs from any prefix and keeps running when it is moved.
#
# Include this before the subdirectories (they read the layout) and call
# tamorelo_install_rules() after them (it walks the targets they made).

# Who ships the package and where it lives. The defaults are placeholders (example.org);
# a real release sets them: ./package reads them from the environment of the same names.
set(TAMORELO_MAINTAINER "Tamorelo developers <tamorelo@example.org>" CACHE STRING
  "The Debian package's maintainer, \"Name <address>\"")
set(TAMORELO_HOMEPAGE "https://tamorelo.example.org" CACHE STRING
  "The project's homepage (https), for the package and the AppStream metainfo")
set(TAMORELO_SCREENSHOTS_URL "" CACHE STRING
  "Where the AppStream screenshots (docs/shots/*.png) are served; empty: HOMEPAGE/shots")
if(TAMORELO_SCREENSHOTS_URL STREQUAL "")
  set(TAMORELO_SCREENSHOTS_URL_USED "${TAMORELO_HOMEPAGE}/shots")
else()
  set(TAMORELO_SCREENSHOTS_URL_USED "${TAMORELO_SCREENSHOTS_URL}")
endif()
foreach(url TAMORELO_HOMEPAGE TAMORELO_SCREENSHOTS_URL_USED)
  if(NOT ${url} MATCHES "^https://[^/]+")
    message(FATAL_ERROR "${url} must be an https address, not \"${${url}}\"")
  endif()
endforeach()

# The AppStream id is the app descriptor's id; the release comes from the changelog, whose
# newest entry must be this version.
file(READ ${PROJECT_SOURCE_DIR}/host/tamorelo-app.xml _app_xml)
string(REGEX MATCH "<id>([^<]+)</id>" _ "${_app_xml}")
set(TAMORELO_APP_ID ${CMAKE_MATCH_1})
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in _changes)
list(GET _changes 0 _top)
if(NOT _top MATCHES "^tamorelo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in: the newest entry is \"${_top}\", not version ${PROJECT_VERSION}")
endif()
foreach(line IN LISTS _changes)
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND _months ${CMAKE_MATCH_2} _m)
    math(EXPR _m "${_m} + 1")
    math(EXPR _d "${CMAKE_MATCH_1}")
    string(LENGTH "${_m}" _ml)
    string(LENGTH "${_d}" _dl)
    if(_ml EQUAL 1)
      set(_m 0${_m})
    endif()
    if(_dl EQUAL 1)
      set(_d 0${_d})
    endif()
    set(TAMORELO_RELEASE_DATE ${CMAKE_MATCH_3}-${_m}-${_d})
    break()
  endif()
endforeach()
if(NOT TAMORELO_RELEASE_DATE)
  message(FATAL_ERROR "packaging/changelog.in: no date in the newest entry")
endif()

set(TAMORELO_INSTALL_BINDIR bin)
set(TAMORELO_INSTALL_APPDIR lib/tamorelo)
set(TAMORELO_INSTALL_DATADIR share/tamorelo)
# "../lib/tamorelo": how the installed binary finds its app folder (platform::findAppDir).
file(RELATIVE_PATH TAMORELO_APP_DIR_FROM_BIN /p/${TAMORELO_INSTALL_BINDIR} /p/${TAMORELO_INSTALL_APPDIR})

# The targets made in `dir` and below: the app's in `out`, those of the tests and the
# benchmarks in `out_skipped`.
function(_tamorelo_app_targets dir out out_skipped)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(skipped "")
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  if(rel MATCHES "^(tests|bench)(/|$)")
    set(skipped ${found})
    set(found "")
  endif()
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subs)
    _tamorelo_app_targets(${sub} more more_skipped)
    list(APPEND found ${more})
    list(APPEND skipped ${more_skipped})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
  set(${out_skipped} ${skipped} PARENT_SCOPE)
endfunction()

# `$ORIGIN/...` from folder `from` to folder `to`, both relative to the prefix.
function(_tamorelo_origin_path from to out)
  file(RELATIVE_PATH rel /p/${from} /p/${to})
  if(rel STREQUAL "")
    set(${out} "$ORIGIN" PARENT_SCOPE)
  else()
    set(${out} "$ORIGIN/${rel}" PARENT_SCOPE)
  endif()
endfunction()

function(tamorelo_install_rules)
  set(app ${TAMORELO_INSTALL_APPDIR})
  set(data ${TAMORELO_INSTALL_DATADIR})

  _tamorelo_origin_path(${TAMORELO_INSTALL_BINDIR} ${app}/lib rpath)
  set_target_properties(tamorelo PROPERTIES INSTALL_RPATH "${rpath}")
  install(TARGETS tamorelo RUNTIME DESTINATION ${TAMORELO_INSTALL_BINDIR})

  # Shared libraries and packages keep their place in the app folder, so each lesson package
  # that tamorelo_add_package builds is installed without being named here.
  _tamorelo_app_targets(${PROJECT_SOURCE_DIR} targets skipped)
  set(packages "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      continue()
    endif()
    get_target_property(out ${t} LIBRARY_OUTPUT_DIRECTORY)
    file(RELATIVE_PATH rel ${TAMORELO_APP_DIR} ${out})
    if(rel MATCHES "^\\.\\.")
      message(FATAL_ERROR "${t} is built outside the app folder (${out}); it would not be installed")
    endif()
    set(dest ${app})
    if(NOT rel STREQUAL "")
      set(dest ${app}/${rel})
    endif()
    _tamorelo_origin_path(${dest} ${app}/lib rpath)
    set_target_properties(${t} PROPERTIES INSTALL_RPATH "${rpath}")
    install(TARGETS ${t} LIBRARY DESTINATION ${dest})
    if(type STREQUAL MODULE_LIBRARY)
      get_target_property(name ${t} OUTPUT_NAME)
      get_target_property(suffix ${t} SUFFIX)
      if(rel STREQUAL "")
        list(APPEND packages "${name}${suffix}")
      else()
        list(APPEND packages "${rel}/${name}${suffix}")
      endif()
    elseif(rel STREQUAL "lib")  # a package's libraries are checked as it is
      list(APPEND packages "lib/$<TARGET_FILE_NAME:${t}>")
    endif()
  endforeach()
  # The app opens only packages whose SHA-256 is in the app folder's packages.sha256. Setting
  # the RUNPATH (and stripping, for the Debian package) changes the bytes the build hashed,
  # so the installed manifest is made from the installed files, after every one is in place.
  list(SORT packages)
  install(CODE "
    set(app_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${app}\")
    set(lines \"\")
    foreach(f ${packages})
      file(SHA256 \"\${app_dir}/\${f}\" hash)
      string(APPEND lines \"\${hash}  \${f}\\n\")
    endforeach()
    message(STATUS \"Writing: \${app_dir}/packages.sha256\")
    file(WRITE \"\${app_dir}/packages.sha256\" \"\${lines}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${app_dir}/packages.sha256\")
  ")
  # The test packages that share the build's app folder, for the install test to tell apart.
  set(skipped_files "")
  foreach(t IN LISTS skipped)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      list(APPEND skipped_files "$<TARGET_FILE:${t}>")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install-skipped.txt
    CONTENT "$<JOIN:${skipped_files},\n>\n")

  # Data under share/, with a relative link for each file in the app folder, where the
  # runtime looks for it.
  set(links ${CMAKE_BINARY_DIR}/install-links)
  file(REMOVE_RECURSE ${links})
  file(GLOB music RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/common/*)
  install(FILES ${PROJECT_SOURCE_DIR}/host/tamorelo-app.xml DESTINATION ${data})
  foreach(f IN LISTS music)
    get_filename_component(sub ${f} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${f} DESTINATION ${data}/${sub})
  endforeach()
  foreach(f tamorelo-app.xml ${music})
    get_filename_component(sub ${f} DIRECTORY)
    file(RELATIVE_PATH target /p/${app}/${sub} /p/${data}/${f})
    file(MAKE_DIRECTORY ${links}/${sub})
    file(CREATE_LINK ${target} ${links}/${f} SYMBOLIC)
  endforeach()
  install(DIRECTORY ${links}/ DESTINATION ${app})

  # The desktop's menu entry, its icon in every size we draw, and the man page.
  set(pkg ${PROJECT_SOURCE_DIR}/packaging)
  install(FILES ${pkg}/tamorelo.desktop DESTINATION share/applications)
  install(FILES ${pkg}/tamorelo.svg DESTINATION share/icons/hicolor/scalable/apps)
  file(GLOB icon_sizes RELATIVE ${pkg}/icons CONFIGURE_DEPENDS ${pkg}/icons/*)
  foreach(size IN LISTS icon_sizes)
    install(FILES ${pkg}/icons/${size}/tamorelo.png DESTINATION share/icons/hicolor/${size}/apps)
  endforeach()
  set(man ${CMAKE_BINARY_DIR}/packaging/tamorelo.6)
  configure_file(${pkg}/tamorelo.6.in ${man} @ONLY)
  add_custom_command(OUTPUT ${man}.gz
    COMMAND gzip -9nkf ${man}
    DEPENDS ${man} VERBATIM)
  add_custom_target(tamorelo_manpage ALL DEPENDS ${man}.gz)
  install(FILES ${man}.gz DESTINATION share/man/man6)

  # The software centres' entry, and what a Debian package must carry in its doc folder.
  set(TAMORELO_SCREENSHOTS_URL ${TAMORELO_SCREENSHOTS_URL_USED})
  set(metainfo ${CMAKE_BINARY_DIR}/packaging/${TAMORELO_APP_ID}.metainfo.xml)
  configure_file(${pkg}/tamorelo.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION share/metainfo)
  set(doc ${CMAKE_BINARY_DIR}/packaging/doc)
  configure_file(${pkg}/copyright.in ${doc}/copyright @ONLY)
  configure_file(${pkg}/changelog.in ${doc}/changelog @ONLY)
  add_custom_command(OUTPUT ${doc}/changelog.gz
    COMMAND gzip -9nkf ${doc}/changelog
    DEPENDS ${doc}/changelog VERBATIM)
  add_custom_target(tamorelo_changelog ALL DEPENDS ${doc}/changelog.gz)
  install(FILES ${doc}/copyright ${doc}/changelog.gz DESTINATION share/doc/tamorelo)
endfunction()

# The Debian package: `./package`, or `cpack -G DEB` in a build tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamorelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tamorelo")
set(CPACK_PACKAGE_CONTACT "${TAMORELO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "learning app for young children")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAMORELO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAMORELO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A map with seven levels along a path and a mascot that walks to the level
a child taps. Behind each level is a short lesson: two animated stories,
picture matching and listening, quizzes, a picture-drag quiz and two arcade
games. Finishing a level opens a treasure chest and unlocks the next one.
Progress is kept per user; no network is needed for the lessons.")
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb_drop_ldconfig.cmake)
include(CPack)
