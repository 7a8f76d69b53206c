# The demo scene and its two programs. vostrel and vostrel_b are built from the
# same sources; vostrel_b compiles the scene construction with
# VOSTREL_STENCIL_SHADOWS, which switches on the scene manager's additive
# stencil shadows.
set(VOSTREL_SCENE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EntityKind.h
    ${CMAKE_CURRENT_LIST_DIR}/PhysicalEntity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhysicalEntity.h
    ${CMAKE_CURRENT_LIST_DIR}/FlammableEntity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlammableEntity.h
    ${CMAKE_CURRENT_LIST_DIR}/SceneContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneContext.h
    ${CMAKE_CURRENT_LIST_DIR}/FireEntity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FireEntity.h
    ${CMAKE_CURRENT_LIST_DIR}/Player.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Player.h
    ${CMAKE_CURRENT_LIST_DIR}/DemoFrameListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoFrameListener.h)
set(VOSTREL_APPLICATION_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DemoApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoApplication.h)

# Entities, fire, player and the frame listener: everything but the scene construction.
add_library(vostrel_scene STATIC ${VOSTREL_SCENE_SOURCES})
target_link_libraries(vostrel_scene PUBLIC vostrel_shell pelk)

# The whole demo as a library, for the programs and the tests.
add_library(vostrel_demo STATIC ${VOSTREL_APPLICATION_SOURCES})
target_link_libraries(vostrel_demo PUBLIC vostrel_scene)

add_executable(vostrel ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(vostrel PRIVATE vostrel_demo)

add_executable(vostrel_b ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${VOSTREL_APPLICATION_SOURCES})
target_compile_definitions(vostrel_b PRIVATE VOSTREL_STENCIL_SHADOWS)
target_link_libraries(vostrel_b PRIVATE vostrel_scene)
