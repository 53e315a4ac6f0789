# brenlow_test(NAME name SOURCES ... LIBS ... [LABELS ...] [COST n] [SHARDS n] [ALONE case...])
# One test executable per library or layer. Tests labelled integration (each
# case starts a simulator, a virtual port or a file system of its own and waits
# on its time-outs) become one CTest test per GoogleTest case. The others run
# the whole executable in one process, split into SHARDS processes (1 unless
# said) by GoogleTest's sharding: starting a process costs more than most of
# their cases.
# COST: ctest's order on a tree that has no timings yet (a fresh clone), so
# that the long tests start first.
# ALONE: cases (GoogleTest names) that would take most of their shard's time:
# each runs in a process of its own, started before the shards, which skip it.
function(brenlow_test)
  cmake_parse_arguments(T "" "NAME;COST;SHARDS" "SOURCES;LIBS;LABELS;ALONE" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} brenlow_test_paths GTest::gmock brenlow_test_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  # Every test runs with these variables, set by its launcher: a list-valued
  # property given to gtest_discover_tests is flattened into its neighbours, so
  # an ENVIRONMENT list would keep only its first entry.
  get_target_property(launcher ${T_NAME} CROSSCOMPILING_EMULATOR)
  set(with_environment "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen TZ=UTC LANG=C.UTF-8)
  if(launcher)
    list(APPEND with_environment ${launcher})
  endif()
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${with_environment}")
  if("integration" IN_LIST T_LABELS)
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${T_LABELS}" COST ${T_COST})
    return()
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  set(others "")
  if(T_ALONE)
    math(EXPR alone_cost "${T_COST} * 2 + 1")
    foreach(case IN LISTS T_ALONE)
      add_test(NAME ${T_NAME}.${case} COMMAND ${T_NAME} --gtest_filter=${case})
      set_tests_properties(${T_NAME}.${case} PROPERTIES LABELS "${T_LABELS}" COST ${alone_cost})
    endforeach()
    list(JOIN T_ALONE ":" alone)
    set(others --gtest_filter=-${alone})
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test_name ${T_NAME})
    if(T_SHARDS GREATER 1)
      set(test_name "${T_NAME}.shard${shard}")
    endif()
    add_test(NAME ${test_name} COMMAND ${T_NAME} ${others})
    set_tests_properties(${test_name} PROPERTIES LABELS "${T_LABELS}" COST ${T_COST}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# brenlow_screens_library(NAME name SOURCES ... LIBS ...)
# A static library of screens (widgets). Every one joins BRENLOW_SCREEN_LIBS,
# the list that the app library and the screen tests link, so a new screen
# folder only needs this call.
function(brenlow_screens_library)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT BRENLOW_WITH_UI)
    return()
  endif()
  add_library(${S_NAME} STATIC ${S_SOURCES})
  target_include_directories(${S_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${S_NAME} PUBLIC ${S_LIBS} Qt6::Widgets Qt6::Svg)
  set_property(GLOBAL APPEND PROPERTY BRENLOW_SCREEN_LIBS ${S_NAME})
endfunction()

# The screen libraries as one link group (they reach one another's pages through
# the router).
# With the coding page's web view linked in, except for the application
# library (APPLICATION), which loads it as a module when the page first opens.
function(brenlow_screen_libs OUT)
  cmake_parse_arguments(S "APPLICATION" "" "" ${ARGN})
  get_property(libs GLOBAL PROPERTY BRENLOW_SCREEN_LIBS)
  if(NOT S_APPLICATION)
    list(APPEND libs brenlow_block_editor_linked)
  endif()
  set(${OUT} "$<LINK_GROUP:RESCAN,${libs}>" PARENT_SCOPE)
endfunction()

# brenlow_test_part(NAME name GROUP group SOURCES ... LIBS ...)
# Test sources that join other folders' tests in one executable (see
# brenlow_grouped_test_executable): NAME is an object library of these sources,
# built with LIBS, and GROUP names the executable's share. Tests of one group
# share their launcher.
function(brenlow_test_part)
  cmake_parse_arguments(T "" "NAME;GROUP" "SOURCES;LIBS" ${ARGN})
  add_library(${T_NAME} OBJECT ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} brenlow_test_paths GTest::gmock GTest::gtest)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY BRENLOW_TEST_PARTS_${T_GROUP} ${T_NAME})
  set_property(GLOBAL APPEND PROPERTY BRENLOW_TEST_LIBS_${T_GROUP} ${T_LIBS})
endfunction()

# brenlow_grouped_test_executable(NAME name GROUP group LABELS ... [COST n] [SHARDS n] [ALONE case...])
# The test executable of every brenlow_test_part of GROUP, with the union of
# their libraries. Called once, after every test folder.
function(brenlow_grouped_test_executable)
  cmake_parse_arguments(G "" "NAME;GROUP;COST;SHARDS" "LABELS;ALONE" ${ARGN})
  get_property(parts GLOBAL PROPERTY BRENLOW_TEST_PARTS_${G_GROUP})
  if(NOT parts)
    return()
  endif()
  get_property(libs GLOBAL PROPERTY BRENLOW_TEST_LIBS_${G_GROUP})
  list(REMOVE_DUPLICATES libs)
  set(objects "")
  foreach(part IN LISTS parts)
    list(APPEND objects $<TARGET_OBJECTS:${part}>)
  endforeach()
  brenlow_test(NAME ${G_NAME} SOURCES ${objects} LIBS ${libs} LABELS ${G_LABELS} COST ${G_COST} SHARDS ${G_SHARDS}
    ALONE ${G_ALONE})
  add_dependencies(${G_NAME} ${parts})
endfunction()

# brenlow_ui_test(NAME name SOURCES ... [LIBS ...])
# Screen tests (label ui). Every screen test links every screen library, so they
# all go into one executable, ui_tests (group "ui").
function(brenlow_ui_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT BRENLOW_WITH_UI)
    return()
  endif()
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  brenlow_screen_libs(screens)
  brenlow_test_part(NAME ${T_NAME} GROUP ui SOURCES ${T_SOURCES}
    LIBS ${screens} ${T_LIBS} brenlow_test_input brenlow_test_paths Qt6::Test)
endfunction()

# Copies assets/ to data/assets/ on every build where a file changed, and writes
# data/AssetManifest.json: every "assets/…" path, sorted. Files from outside the
# tree join them through the global property BRENLOW_EXTRA_ASSETS
# ("<path under assets>=<file>").
function(brenlow_asset_bundle TARGET)
  get_property(extra GLOBAL PROPERTY BRENLOW_EXTRA_ASSETS)
  string(REPLACE ";" "|" extra "${extra}")
  add_custom_target(${TARGET} ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${BRENLOW_SOURCE_ASSETS} -DDEST=${BRENLOW_DATA_DIR} "-DEXTRA=${extra}"
            -P ${CMAKE_SOURCE_DIR}/cmake/CopyAssets.cmake
    COMMENT "Asset bundle"
    VERBATIM)
endfunction()
