# Sources are picked up by folder, so adding a file needs no CMake edit (CONFIGURE_DEPENDS re-globs).
function(kestrin_sources out)
  set(files "")
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# What a target may include is a folder of links under the build tree ("include view") holding only
# the source folders its layer may see; the targets it links add the views of the layers below.
# So an include that runs up a layer ("app/frame/..." from a feature) is not found and fails the build.
function(kestrin_include_view target)
  set(view ${CMAKE_BINARY_DIR}/include-views/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${view}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${view})
  else()
    target_include_directories(${target} PUBLIC ${view})
  endif()
endfunction()

# Everything an area of the application library compiles against, besides the layers below it.
add_library(kestrin_app_deps INTERFACE)
target_link_libraries(kestrin_app_deps INTERFACE
  kestrin_build_config
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::WebSockets Qt6::Svg
  QCoro6::Core QCoro6::Network
  nlohmann_json::nlohmann_json SQLite::SQLite3 SQLiteCpp qt6keychain)

set(KESTRIN_PCH_HEADERS <QtCore> <QtGui> <QtWidgets> <QtNetwork> <QCoroTask> <nlohmann/json.hpp>
    <string> <vector> <memory> <functional> <optional>)

set(KESTRIN_TEST_PCH_HEADERS ${KESTRIN_PCH_HEADERS} <gtest/gtest.h> <QtTest> ${PROJECT_SOURCE_DIR}/tests/support/eventually.h)

# One precompiled header for every layer of the application library (they compile with the same
# flags), built once by this otherwise empty target.
file(WRITE ${CMAKE_BINARY_DIR}/pch/app_pch.cpp "// Owner of the application library's precompiled header.\n")
add_library(kestrin_app_pch OBJECT ${CMAKE_BINARY_DIR}/pch/app_pch.cpp)
target_link_libraries(kestrin_app_pch PUBLIC kestrin_app_deps kestrin_channel)
target_compile_options(kestrin_app_pch PRIVATE -fvisibility=default)
target_precompile_headers(kestrin_app_pch PRIVATE ${KESTRIN_PCH_HEADERS})

# One static library per layer of the application library (the folder of the calling CMakeLists),
# seeing only its own folder and the layers it USES (their headers, not their objects); all of them
# end up whole in libapp.so.
function(kestrin_app_layer name)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  kestrin_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${name} STATIC ${srcs})
  # The headers of a layer, without its objects: the layers above compile against these, and only
  # libapp.so links the objects (each layer once, whole).
  add_library(${name}_headers INTERFACE)
  kestrin_include_view(${name}_headers ${folder})
  list(TRANSFORM ARG_USES APPEND _headers)
  target_link_libraries(${name}_headers INTERFACE kestrin_app_deps kestrin_channel ${ARG_USES})
  target_link_libraries(${name} PUBLIC ${name}_headers)
  target_compile_options(${name} PRIVATE -fvisibility=default)
  target_precompile_headers(${name} REUSE_FROM kestrin_app_pch)
  set_property(GLOBAL APPEND PROPERTY KESTRIN_APP_LAYERS ${name})
endfunction()

# A GoogleTest executable run by ctest with a label (unit, ui, integration). Offscreen by default;
# XVFB runs it on a real X server of its own (xvfb-run). EXCLUDE leaves sub-folders of DIRS out.
# SHARDS n runs the program as n ctest tests, each running every n-th test (GoogleTest's sharding),
# so one large program does not hold up a parallel run. Every run goes through the test runner,
# which tells LeakSanitizer's own crash at exit apart from a fault.
set(KESTRIN_TEST_RUNNER ${PROJECT_SOURCE_DIR}/tests/cmake/run_test_program.sh)
# Every program has every check; the page program that loads Qt WebEngine turns one off for itself
# (tests/support/page_engine_options.h). A test's second run after the tracer's crash is noted in
# KESTRIN_RERUN_LOG, which scripts/test shows after each pass.
set(KESTRIN_RERUN_LOG ${CMAKE_BINARY_DIR}/test-reruns.log)
# ctest's limit for one test program; a run under scripts/stopped-process, which gives every
# program a tenth of the time, raises it.
set(KESTRIN_TEST_TIMEOUT 900 CACHE STRING "ctest's time limit for one test program, in seconds")
set(KESTRIN_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
function(kestrin_test name)
  cmake_parse_arguments(ARG "XVFB" "LABEL;SHARDS" "DIRS;EXCLUDE;LIBS" ${ARGN})
  kestrin_sources(srcs ${ARG_DIRS})
  foreach(dir ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/")
  endforeach()
  add_executable(${name} ${srcs})
  # Test files are many small fixtures around one heavy set of headers: larger batches pay off.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 32)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kestrin_test_flags)
  target_precompile_headers(${name} REUSE_FROM kestrin_test_pch)
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  set(platform offscreen)
  set(command bash ${KESTRIN_TEST_RUNNER})
  if(ARG_XVFB)
    set(platform xcb)
    list(APPEND command xvfb-run -a -s "-screen 0 1280x1024x24")
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(test_name ${name})
    set(shard_environment "")
    if(ARG_SHARDS GREATER 1)
      set(test_name ${name}_shard${index})
      set(shard_environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${index}")
    endif()
    add_test(NAME ${test_name} COMMAND ${command} $<TARGET_FILE:${name}>)
    # A home folder of each test's own: QStandardPaths' test mode keeps its folders under it, and
    # the shards of one program (every program is "KestrinTests") run at the same time.
    set(home ${CMAKE_BINARY_DIR}/test-homes/${test_name})
    file(MAKE_DIRECTORY ${home})
    set(environment "QT_QPA_PLATFORM=${platform}" "KESTRIN_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin" "HOME=${home}"
        ${KESTRIN_TEST_ENVIRONMENT} "KESTRIN_RERUN_LOG=${KESTRIN_RERUN_LOG}" "KESTRIN_TEST_NAME=${test_name}"
        "KESTRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        ${shard_environment})
    set_tests_properties(${test_name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${KESTRIN_TEST_TIMEOUT} ENVIRONMENT "${environment}")
  endforeach()
endfunction()
