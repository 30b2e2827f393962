# The host package (<app>/host.so, whose root AppIndex is the app's main timeline), the
# opening package (<app>/common/Opening_mc.so) and the app descriptor beside the binary.
file(GLOB host_sounds CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds/*.ogg)
tamorelo_add_package(NAME host DEST .
  ARTWORK ${CMAKE_CURRENT_SOURCE_DIR}/art/host.json
  RESOURCES ${host_sounds}
  RESOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/app_index.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/level_map.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/module_slot.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/panels.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/quit_dialog.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/promo_picture.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/clips.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/corner/ui_kit.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/corner/gate.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/corner/children.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/corner/play_record.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/corner/play_time.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/corner/corner.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/corner/child_screens.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/package.cpp)

tamorelo_add_package(NAME Opening_mc DEST common
  ARTWORK ${CMAKE_CURRENT_SOURCE_DIR}/opening/opening.json
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/opening/opening_anim.cpp)

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/tamorelo-app.xml ${TAMORELO_APP_DIR}/tamorelo-app.xml COPYONLY)

# The music and the jingle the host plays, beside the packages in <app>/common/.
foreach(f BgSound.mp3 Title.mp3)
  if(EXISTS ${PROJECT_SOURCE_DIR}/common/${f})
    configure_file(${PROJECT_SOURCE_DIR}/common/${f} ${TAMORELO_APP_DIR}/common/${f} COPYONLY)
  endif()
endforeach()
