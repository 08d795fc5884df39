# Project-wide compiler settings: one place for warnings and sanitizers.

function(lumora_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                           $<$<BOOL:${LUMORA_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()

if(LUMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The benchmark programs (bench-NAME, make-bench-NAME) defined in `directory` and below are left out of a
# sanitizer build's default targets: no test runs them, their figures mean nothing under the sanitizers,
# and the release build compiles them already. `cmake --build --target bench-NAME` still builds one.
function(lumora_leave_out_benchmarks directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND target MATCHES "^(make-)?bench-")
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    lumora_leave_out_benchmarks(${subdirectory})
  endforeach()
endfunction()

# A libFuzzer target `fuzz-NAME` from SOURCE, linked with the libraries after it. Besides the long runs on
# demand, it gets a test (label "fuzz") that runs it briefly with a fixed seed and a fixed number of runs
# over its checked-in seeds in CORPUS_DIR/fuzz-NAME, so that every run sees the same inputs. Every fuzz
# target is made here: ./test checks that none lacks its test.
set(LUMORA_FUZZ_RUNS 6000 CACHE STRING "Runs of each fuzz target in its short test")
function(lumora_add_fuzz_target name source corpusDir)
  add_executable(fuzz-${name} ${source})
  target_compile_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz-${name} PRIVATE ${ARGN})
  target_link_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)
  lumora_set_warnings(fuzz-${name})
  set_property(GLOBAL APPEND PROPERTY LUMORA_FUZZ_TARGETS fuzz-${name})
  add_test(NAME fuzz-${name}.seeds
           COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz-${name}> -DCORPUS=${corpusDir}/fuzz-${name}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz-work/${name} -DRUNS=${LUMORA_FUZZ_RUNS}
                   -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzSeeds.cmake)
  set_tests_properties(fuzz-${name}.seeds PROPERTIES LABELS fuzz)
endfunction()

# The static libraries defined in `directory` and below whose names end in none of the window suffixes
# given after it.
function(lumora_logic_libraries out directory)
  set(windowSuffixes ${ARGN})
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  set(logic "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    set(isWindowLibrary FALSE)
    foreach(suffix IN LISTS windowSuffixes)
      if(target MATCHES "${suffix}$")
        set(isWindowLibrary TRUE)
      endif()
    endforeach()
    if(NOT isWindowLibrary)
      list(APPEND logic ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    lumora_logic_libraries(below ${subdirectory} ${windowSuffixes})
    list(APPEND logic ${below})
  endforeach()
  set(${out} ${logic} PARENT_SCOPE)
endfunction()

# Logic libraries must not see Qt Widgets, so that a stray widget include fails to compile and not only
# to link. For each library a probe source that includes <QWidget> is compiled with the library's own
# settings and with what its dependencies bring along; its test passes only when the compiler cannot find
# the header. Call it after all libraries are defined.
function(lumora_forbid_widgets)
  foreach(target IN LISTS ARGN)
    set(probe ${target}.widget_probe)
    add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/WidgetProbe.cpp)
    set_target_properties(${probe} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_include_directories(${probe} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${probe} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${probe} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
    # The generator expressions above leave out what private dependencies bring, so the probe links the
    # library's direct dependencies itself. Imported targets found in a library's own folder are not
    # visible here; they are third-party libraries and bring no Qt Widgets.
    get_target_property(dependencies ${target} LINK_LIBRARIES)
    foreach(dependency IN LISTS dependencies)
      if(TARGET ${dependency})
        target_link_libraries(${probe} PRIVATE ${dependency})
      endif()
    endforeach()
    add_test(NAME ${target}.sees_no_widgets
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${probe})
    set_tests_properties(${target}.sees_no_widgets PROPERTIES
      PASS_REGULAR_EXPRESSION "QWidget: No such file|'QWidget' file not found"
      RESOURCE_LOCK build_tree LABELS probe)
  endforeach()
endfunction()
