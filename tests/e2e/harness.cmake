# The pty + libvterm harness, shared by the end-to-end tests and the benchmark.
if(NOT TARGET vantelo_pty_harness)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
  add_library(vantelo_pty_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_session.cpp ${CMAKE_CURRENT_LIST_DIR}/emulator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../src/platform/terminal/write_all.cpp)
  target_include_directories(vantelo_pty_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../../src)
  target_link_libraries(vantelo_pty_harness PUBLIC vantelo_platform PkgConfig::VTERM util)
  # Where VANTELO's controls are, and its first picture, as the headless tests write them.
  target_compile_definitions(vantelo_pty_harness PUBLIC
    VANTELO_BOARD="${CMAKE_CURRENT_LIST_DIR}/../game/golden/board.txt"
    VANTELO_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/../game/golden/first_picture.txt")
endif()
