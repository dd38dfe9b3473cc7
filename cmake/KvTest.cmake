# kv_add_test(name SOURCES ... LIBS ... [DB] [GUI] [SCREEN] [SMALLSCREEN] [REFUSALS])
# A DB test runs twice: on SQLite and on PostgreSQL (the server named by KV_TEST_PG_* in the environment).
# REFUSALS: a DB test that reads what the server refuses; its PostgreSQL test has the label "pgchinese",
# which the test command runs once more against a server whose messages are Chinese.
# SCREEN: the headless screen is 1280x800, the smallest the windows are made for (else 800x800).
# SMALLSCREEN: 1024x600, where every window is still to open within the screen, made smaller.
# A test's account sets are those its layer builds (kvtest::buildTemplate): below the bill framework the
# schema alone, from the framework up with the views the framework generates from the kinds. A model's tests
# (KV_MODEL_FOLDERS, outside window/) run on a QCoreApplication, every other on a QApplication.
include(${CMAKE_CURRENT_LIST_DIR}/KvLayers.cmake)
function(kv_add_test name)
  cmake_parse_arguments(T "DB;GUI;SCREEN;SMALLSCREEN;REFUSALS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  kv_layer_of("${folder}" layer)
  kv_layer_of(bills/framework framework)
  if(layer GREATER_EQUAL framework)
    set(accountSets vuskbilltestaccountset)
  else()
    set(accountSets kvtestschema)
  endif()
  # a model's tests run without a window's application
  kv_model_of("${folder}" model)
  if(model STREQUAL "")
    set(testMain kvtestmain)
  else()
    set(testMain kvcoretestmain)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${accountSets} ${testMain} kvtestsupport GTest::gtest)
  set(env "QT_QPA_PLATFORM=offscreen")
  if(T_SCREEN)
    set(env "QT_QPA_PLATFORM=offscreen:configfile=${KV_TEST_SCREEN_CONFIG}")
  elseif(T_SMALLSCREEN)
    set(env "QT_QPA_PLATFORM=offscreen:configfile=${KV_TEST_SMALL_SCREEN_CONFIG}")
  endif()
  if(T_DB)
    add_test(NAME ${name}.sqlite COMMAND ${name})
    set_tests_properties(${name}.sqlite PROPERTIES ENVIRONMENT "${env};KV_TEST_ENGINE=sqlite" LABELS "sqlite")
    add_test(NAME ${name}.postgresql COMMAND ${name})
    set(labels postgresql)
    if(T_REFUSALS)
      list(APPEND labels pgchinese)
    endif()
    set_tests_properties(${name}.postgresql PROPERTIES ENVIRONMENT "${env};KV_TEST_ENGINE=postgresql"
                         LABELS "${labels}" SKIP_RETURN_CODE 77)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
set(KV_TEST_SCREEN_CONFIG ${CMAKE_CURRENT_LIST_DIR}/offscreen-1280x800.json)
set(KV_TEST_SMALL_SCREEN_CONFIG ${CMAKE_CURRENT_LIST_DIR}/offscreen-1024x600.json)
