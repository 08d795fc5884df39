# Runs one fuzz target briefly: a fixed seed and a fixed number of runs over its checked-in seeds. New
# inputs the run finds go to a fresh work folder, never into the checked-in corpus.
# cmake -DFUZZER=... -DCORPUS=... -DWORK=... -DRUNS=... -P RunFuzzSeeds.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${FUZZER}" -seed=1 -runs=${RUNS} -max_len=65536 -timeout=60 -artifact_prefix=${WORK}/ "${WORK}"
          "${CORPUS}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the crashing input is in ${WORK}")
endif()
